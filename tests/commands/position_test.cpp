/*
 * Checks what C-x = and C-x l report on the echo line, comparing whole messages. Table rows pass a
 * text and a zero-based dot to message_after; the split-window test types into one EditorFixture
 * throughout.
 */
#include <gtest/gtest.h>

#include "commands/command_test_util.h"

namespace qe::test {
namespace {

struct Case {
    std::string text;
    int line;
    int offset;
    std::string message;
};

TEST(WhatCursorPosition, ReportsCharacterPointLineAndColumns) {
    const Case cases[] = {
        {"abc\ndef", 1, 1, "Char: e (0145)  point=5(71%)  line=2  offset=2  row=2  col=2"},
        {"abc\ndef", 0, 3, "Char: LFD (012)  point=3(42%)  line=1  offset=4  row=1  col=4"},  // a line end
        {"a" + HIRA_A + "b", 0, 1, "Char: 0244 (0244)  point=1(25%)  line=1  offset=2  row=1  col=2"},
        {"\tx", 0, 1, "Char: x (0170)  point=1(50%)  line=1  offset=9  row=1  col=9"},
        {"\x01x", 0, 1, "Char: x (0170)  point=1(50%)  line=1  offset=3  row=1  col=3"},
        {"", 0, 0, "Char: LFD (012)  point=0(100%)  line=1  offset=1  row=1  col=1"},
        {std::string(100, 'a'), 0, 90, "Char: a (0141)  point=90(90%)  line=1  offset=91  row=2  col=12"},
    };
    for (const Case& c : cases) EXPECT_EQ(message_after(c.text, c.line, c.offset, "\x18="), c.message);
}

TEST(WhatCursorPosition, EmptyBufferAndLowerWindow) {
    EditorFixture f;
    f.type("\x18=");
    EXPECT_EQ(f.echo_line(), "Char: LFD (012)  point=0(100%)  line=1  offset=1  row=1  col=1");
    // Row is counted from the top of the screen, not of the lower window.
    f.type("x\x18" "2\x18o\x18=");
    EXPECT_EQ(f.echo_line(), "Char: LFD (012)  point=1(100%)  line=1  offset=2  row=12  col=2");
}

TEST(CountLinesPage, CountsTheWholeBufferAroundTheDot) {
    // A dot inside a line counts that line on both sides, hence 2 + 2 with a total of 3.
    const Case cases[] = {
        {"aa\nbb\ncc", 1, 0, "Page has 3 lines (1 + 2)"},
        {"aa\nbb\ncc", 1, 1, "Page has 3 lines (2 + 2)"},
        {"aa\nbb\ncc", 0, 0, "Page has 3 lines (0 + 3)"},
        {"aa\nbb\ncc", 2, 2, "Page has 3 lines (3 + 0)"},  // the very end
        {"aa\nbb\n", 0, 0, "Page has 2 lines (0 + 2)"},   // an empty last line is not counted
        {"", 0, 0, "Page has 0 lines (0 + 0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(message_after(c.text, c.line, c.offset, "\x18l"), c.message) << c.text;
}

}  // namespace
}  // namespace qe::test
