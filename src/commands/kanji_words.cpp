/*
 * Classifies EUC characters, mostly by their first byte, and decides one character at a time
 * whether a word goes on. A walk calls kanji_word_begin once, then kanji_word_continues at each
 * new dot position; the two share the class and direction in ed.kanji_words. Neither moves the
 * dot, so the caller must.
 */
#include "commands/kanji_words.h"

#include "codecs/chars.h"
#include "core/editor.h"
#include "text/line.h"

namespace qe {

int kanji_char_class(int b1, int b2) {
    b1 &= 0xff;
    b2 &= 0xff;
    switch (b1) {
    case 0xa1:
        if (b2 >= 0xb8 && b2 <= 0xbb) return kclass::KANJI;     // repetition marks
        if (b2 >= 0xb3 && b2 <= 0xb6) return kclass::HIRAGANA;  // kana iteration marks
        if (b2 == 0xbc) return kclass::KATAKANA;                // prolonged sound mark
        return kclass::SYMBOL;
    case 0xa2:
    case 0xa8: return kclass::SYMBOL;
    case 0xa3: return kclass::ALNUM;
    case 0xa4: return kclass::HIRAGANA;
    case 0xa5: return kclass::KATAKANA;
    case 0xa6: return kclass::GREEK;
    case 0xa7: return kclass::CYRILLIC;
    default: break;
    }
    if (b1 < 0x80) return kclass::ASCII;
    // The switch has taken 0xa1 to 0xa8, so this leaves 0x80 to 0xa0 and 0xa9 to 0xaf.
    if (b1 < 0xb0) return kclass::NONE;
    return kclass::KANJI;
}

bool kanji_is_word_char(int b1, int b2) { return kanji_char_class(b1, b2) != kclass::NONE; }

namespace {

// The byte at offset i of the dot line, or -1 past its end.
int dot_byte(const Editor& ed, int i) {
    const Line* lp = ed.cw()->dot_line;
    return i < lp->used() ? lp->text[i] : -1;
}

bool at_line_end(const Editor& ed) { return ed.cw()->dot_offset >= ed.cw()->dot_line->used(); }

}  // namespace

int kanji_class_at_dot(const Editor& ed) {
    int off = ed.cw()->dot_offset;
    int b1 = dot_byte(ed, off);
    int b2 = dot_byte(ed, off + 1);
    return kanji_char_class(b1 < 0 ? '\n' : b1, b2 < 0 ? 0 : b2);
}

bool kanji_byte_at_dot(const Editor& ed) {
    int b = dot_byte(ed, ed.cw()->dot_offset);
    return b >= 0 && chars::is_kanji(b);
}

void kanji_word_begin(Editor& ed, int direction) {
    ed.kanji_words.word_class = kanji_class_at_dot(ed);
    ed.kanji_words.direction = direction;
}

bool kanji_word_continues(Editor& ed) {
    // A line end classes as ASCII, so without this test an ASCII word would run on past it.
    if (at_line_end(ed)) return false;
    KanjiWordState& w = ed.kanji_words;
    int c = kanji_class_at_dot(ed);
    if (w.direction == 1) {
        // Kanji then hiragana turns the class to hiragana, so the next kanji ends the word.
        if (c == kclass::HIRAGANA) w.word_class = kclass::HIRAGANA;
    } else if (w.word_class == kclass::HIRAGANA && c != kclass::HIRAGANA) {
        // Backward, the first other class replaces hiragana; hiragana met after that no longer
        // matches and ends the word.
        w.word_class = c;
    }
    return c == w.word_class;
}

}  // namespace qe
