// Query replace: the loop that asks about each match, the replacement step
// with its guard on line length, and the plain query-replace command.
#include <cstring>

#include "commands/editing.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/reply.h"
#include "search/search_internal.h"
#include "text/line.h"

namespace qe {

namespace {

// Walks from match to match, reading a key for each that decides whether it is replaced, skipped
// or ends the loop. The loop does not know how matches are found: a Replacer finds the next one,
// leaving the dot at its end, then replaces it and is told once it has been dealt with.
// Replacement goes through replace_match, which checks line length before it touches the text.
constexpr const char* kQueryHelp = "<SP> replace, [.] rep-end, <DEL> don't, [!] repl rest <ESC> quit";

// The longest line that replacing the plen bytes before the dot by r bytes
// could make, counting each line the match spans in full: the overwriting
// joins and splits lines as it goes. Exact for a match and a replacement
// within one line.
long longest_line_after(Editor& ed, int plen, int r, bool text_has_newline) {
    const Window* wp = ed.cw();
    const Line* header = ed.cb()->header;
    const Line* lp = wp->dot_line;
    long total = lp->used();
    int back = plen;
    int off = wp->dot_offset;
    bool spans = false;
    // A line break counts as one byte of the match. With the dot at offset 2 and plen 5, the 2
    // bytes and the break leave 2 bytes to find at the end of the line before.
    while (back > off && lp->back != header) {
        back -= off + 1;
        lp = lp->back;
        off = lp->used();
        total += lp->used();
        spans = true;
    }
    // An 80-byte line with a 5-byte match and 8 bytes of new text gives 83.
    if (!spans && !text_has_newline) return total - plen + r;
    return total + r;
}

}  // namespace

int replace_match(Editor& ed, int plen, const char* text, bool exact) {
    int r = static_cast<int>(std::strlen(text));
    if (longest_line_after(ed, plen, r, std::strchr(text, '\n') != nullptr) > ed.line_store.line_max) {
        echo_print(ed, "Line too long");
        return FALSE;
    }
    return replace_before_dot(ed, plen, text, exact);
}

namespace {

void show_replacement_count(Editor& ed, int count) {
    if (count == 0) echo_print(ed, "(No replacements done)");
    else if (count == 1) echo_print(ed, "(1 replacement done)");
    else echo_print(ed, "(%d replacements done)", count);
}

enum class Answer { Replace, ReplaceAndStop, Skip, ReplaceRest, Stop, Quit };

Answer ask_about_match(Editor& ed, const Replacer& r) {
    display_update(ed);
    for (;;) {
        KeyCode k = read_key(ed);
        switch (k) {
        case ' ': return Answer::Replace;
        case '.': return Answer::ReplaceAndStop;
        case KEY_DEL: return Answer::Skip;
        case '!': return Answer::ReplaceRest;
        case KEY_ESC: return Answer::Stop;
        case 7: return Answer::Quit;
        default: break;
        }
        if (k == 8 && r.backspace_skips) return Answer::Skip;
        if (k == '`' && r.backquote_stops) return Answer::Stop;
        echo_print(ed, kQueryHelp);
    }
}

}  // namespace

// A skipped match also reaches handled(), so a replacer that remembers where it was can avoid
// offering an empty match there again. A failed replacement returns at once without showing the
// count, which leaves the message of replace_match on view.
int query_replace_loop(Editor& ed, Replacer& r) {
    int count = 0;
    bool ask = true;
    while (r.find(ed)) {
        Answer a = ask ? ask_about_match(ed, r) : Answer::Replace;
        if (a == Answer::Stop) break;
        if (a == Answer::Quit) {
            keyboard_quit(ed, arg::QUIET, 0);
            break;
        }
        if (a != Answer::Skip) {
            if (r.replace(ed) != TRUE) return FALSE;
            ++count;
        }
        r.handled(ed);
        if (a == Answer::ReplaceAndStop) break;
        // From here on no key is read, and each further match is replaced unasked.
        if (a == Answer::ReplaceRest) ask = false;
    }
    ed.cw()->flags |= wflag::FULL;
    display_update(ed);
    show_replacement_count(ed, count);
    return TRUE;
}

namespace {

struct PlainReplacer : Replacer {
    const char* text;
    bool exact;
    PlainReplacer(const char* t, bool e) : text(t), exact(e) {}
    bool find(Editor& ed) override { return search_forward_match(ed); }
    int replace(Editor& ed) override {
        // The dot is at the end of the match, and the pattern's length tells how far back it
        // reaches.
        return replace_match(ed, static_cast<int>(std::strlen(ed.search.pattern)), text, exact);
    }
};

}  // namespace

int query_replace(Editor& ed, int flags, int) {
    if (refuse_read_only(ed)) return TRUE;
    if (ed.macro.defining) {
        echo_print(ed, "Can't query replace in macro");
        return FALSE;
    }
    int s = read_search_pattern(ed, "Query replace");
    if (s != TRUE) return s;
    char with[SEARCH_PATTERN_SIZE];
    if (echo_read(ed, "Query replace %s with: ", with, sizeof with, ed.search.pattern) == ABORT) return ABORT;
    echo_print(ed, "Query replacing %s with %s:", ed.search.pattern, with);
    // The replacer keeps only a pointer to this buffer, which must outlive the loop.
    PlainReplacer r(with, flags != 0);
    return query_replace_loop(ed, r);
}

}  // namespace qe
