#include "commands/words.h"

#include "codecs/chars.h"
#include "commands/editing.h"
#include "commands/kanji_words.h"
#include "commands/killing.h"
#include "commands/motion.h"
#include "core/editor.h"
#include "text/line.h"

namespace qe {

bool in_word(const Editor& ed) {
    const Window* wp = ed.cw();
    const Line* lp = wp->dot_line;
    int off = wp->dot_offset;
    if (off >= lp->used()) return false;
    int c = lp->text[off];
    if (!chars::is_kanji(c)) return chars::is_word(c);
    return kanji_is_word_char(c, off + 1 < lp->used() ? lp->text[off + 1] : 0);
}

namespace {

// Steps forward or backward while more() holds, adding the size of every
// step to bytes. False when the end (or, going back, the start) of the
// buffer stopped it.
template <typename More>
bool step_while(Editor& ed, bool forward, long& bytes, More more) {
    while (more()) {
        int s = forward ? step_forward(ed) : step_backward(ed);
        if (s < 0) return false;
        bytes += s;
    }
    return true;
}

// Walks forward over n words as forward-word does, calling visit(first) at
// each character of a word before stepping over it (first for the word's
// first character). Returns the bytes stepped over; the walk ends early at
// the end of the buffer.
template <typename Visit>
long walk_words(Editor& ed, int n, Visit visit) {
    long bytes = 0;
    for (; n > 0; --n) {
        if (!step_while(ed, true, bytes, [&] { return !in_word(ed); })) break;
        kanji_word_begin(ed, 1);
        bool first = true;
        bool more = step_while(ed, true, bytes, [&] {
            if (!in_word(ed) || !kanji_word_continues(ed)) return false;
            visit(first);
            first = false;
            return true;
        });
        if (!more) break;
    }
    return bytes;
}

// Walks back over n words as backward-word does, from a dot already stepped
// back once, adding the bytes stepped over to `bytes`. False when the start
// of the buffer ended the walk (the dot is then at the start of a word).
bool walk_words_back(Editor& ed, int n, long& bytes) {
    for (; n > 0; --n) {
        if (!step_while(ed, false, bytes, [&] { return !in_word(ed); })) return false;
        kanji_word_begin(ed, 0);
        if (!step_while(ed, false, bytes, [&] { return in_word(ed) && kanji_word_continues(ed); })) return false;
    }
    return true;
}

unsigned char& byte_at_dot(Editor& ed) { return ed.cw()->dot_line->text[ed.cw()->dot_offset]; }

void set_case(Editor& ed, bool upper) {
    unsigned char& c = byte_at_dot(ed);
    int changed = upper ? chars::to_upper(c) : chars::to_lower(c);
    if (changed == c) return;
    line_will_change(ed, ed.cw()->dot_line);
    c = static_cast<unsigned char>(changed);
    mark_changed(ed, wflag::FULL);
}

enum class WordCase { UPPER, LOWER, CAPITALIZED };

// Moves as forward-word does, giving every letter of the words passed the
// case asked for (capitalized: upper case for a word's first character).
int change_word_case(Editor& ed, int n, WordCase to) {
    if (refuse_read_only(ed)) return TRUE;
    if (n < 0) return FALSE;
    walk_words(ed, n, [&](bool first) {
        set_case(ed, to == WordCase::UPPER || (to == WordCase::CAPITALIZED && first));
    });
    return TRUE;
}

}  // namespace

int forward_word(Editor& ed, int flags, int n) {
    if (n < 0) return backward_word(ed, flags | arg::QUIET, negated_count(n));
    walk_words(ed, n, [](bool) {});
    return TRUE;
}

int backward_word(Editor& ed, int flags, int n) {
    if (n < 0) return forward_word(ed, flags | arg::QUIET, negated_count(n));
    if (step_backward(ed) < 0) return FALSE;
    long bytes = 0;
    if (!walk_words_back(ed, n, bytes)) return TRUE;
    return forward_char(ed, arg::QUIET, 1);
}

int upcase_word(Editor& ed, int, int n) { return change_word_case(ed, n, WordCase::UPPER); }

int downcase_word(Editor& ed, int, int n) { return change_word_case(ed, n, WordCase::LOWER); }

int capitalize_word(Editor& ed, int, int n) { return change_word_case(ed, n, WordCase::CAPITALIZED); }

int kill_word(Editor& ed, int, int n) {
    if (refuse_read_only(ed)) return TRUE;
    if (n < 0) return FALSE;
    kill_rule(ed);
    Window* wp = ed.cw();
    Line* lp = wp->dot_line;
    int offset = wp->dot_offset;
    long bytes = walk_words(ed, n, [](bool) {});
    wp->dot_line = lp;
    wp->dot_offset = static_cast<int>(offset);
    return ldelete(ed, bytes, 1);
}

int backward_kill_word(Editor& ed, int, int n) {
    if (refuse_read_only(ed)) return TRUE;
    if (n < 0) return FALSE;
    kill_rule(ed);
    int first = step_backward(ed);
    if (first < 0) return TRUE;
    long bytes = first;
    if (walk_words_back(ed, n, bytes)) {
        int s = step_forward(ed);
        if (s > 0) bytes -= s;
    }
    return ldelete(ed, bytes, 2);
}

}  // namespace qe
