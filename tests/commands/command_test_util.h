// Small helpers shared by the editing command tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "support/editor_fixture.h"
#include "text/text_test_util.h"

namespace qe::test {

// EUC characters built from their byte values: one of each class.
inline const std::string HIRA_A = "\xA4\xA2";   // hiragana a
inline const std::string HIRA_I = "\xA4\xA4";   // hiragana i
inline const std::string KATA_A = "\xA5\xA2";   // katakana a
inline const std::string KATA_I = "\xA5\xA4";   // katakana i
inline const std::string KANJI_A = "\xB0\xA1";  // kanji a
inline const std::string KANJI_I = "\xB0\xA4";  // kanji i

// Puts the dot or the mark of the current window at (line from 0, offset).
inline void set_dot(Editor& ed, int line, int offset) { set_dot(ed.cw(), line_at(ed.cb(), line), offset); }
inline void set_mark(Editor& ed, int line, int offset) { set_mark(ed.cw(), line_at(ed.cb(), line), offset); }

// The number of a line of the current buffer, 0 for the first.
inline int line_index(const Editor& ed, const Line* target) {
    int n = 0;
    for (const Line* lp = ed.cb()->header->fwd; lp != target; lp = lp->fwd) ++n;
    return n;
}

inline std::pair<int, int> mark_of(const Editor& ed) {
    return {line_index(ed, ed.cw()->mark_line), ed.cw()->mark_offset};
}

// Keys typed on a fresh buffer holding text with the dot at (line, offset),
// and what should come of them.
struct EditCase {
    std::string text;
    int line;
    int offset;
    std::string keys;
    std::string expected;  // the text afterwards
    std::pair<int, int> dot;
    int bells = 0;
};

inline void run_edit_case(const EditCase& c) {
    EditorFixture f;
    f.set_text(c.text);
    set_dot(f.ed(), c.line, c.offset);
    f.type(c.keys);
    SCOPED_TRACE("keys " + c.keys + " on " + c.text + " from " + std::to_string(c.line) + "," +
                 std::to_string(c.offset));
    EXPECT_EQ(f.text(), c.expected);
    EXPECT_EQ(f.dot(), c.dot);
    EXPECT_EQ(f.bells(), c.bells);
}

// The echo line after keys typed on a fresh buffer with the dot at (line, offset).
inline std::string message_after(const std::string& text, int line, int offset, const std::string& keys) {
    EditorFixture f;
    f.set_text(text);
    set_dot(f.ed(), line, offset);
    f.type(keys);
    return f.echo_line();
}

// An ESC-digit count before a command's keys, e.g. count(3) + "\x06".
inline std::string count(int n) { return "\x1b" + std::to_string(n); }

}  // namespace qe::test
