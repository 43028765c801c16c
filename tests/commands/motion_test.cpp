#include <gtest/gtest.h>

#include "commands/motion.h"
#include "commands/command_test_util.h"

namespace qe::test {
namespace {

struct CharCase {
    int start;
    std::string keys;
    int expected;
};

// "a", a 2-byte character, "b": offsets 0 a 1 K 3 b 4.
TEST(CharMotion, StepsOverTwoByteCharactersWhole) {
    const CharCase cases[] = {
        {1, "\x06", 3},              // one step goes over the whole character
        {1, count(2) + "\x06", 3},   // two bytes, no split
        {1, count(3) + "\x06", 4},   // past the b
        {0, count(2) + "\x06", 1},   // would stop inside the character: backs up
        {4, "\x02", 3},
        {4, count(2) + "\x02", 1},   // b and half the character: one more byte back
        {3, "\x02", 1},
        {3, count(2) + "\x02", 1},
        {4, count(3) + "\x02", 1},
        {1, count(-1) + "\x02", 3},  // a negative count runs the other way
    };
    const std::string text = "a" + KANJI_A + "b";
    for (const CharCase& c : cases) run_edit_case({text, 0, c.start, c.keys, text, {0, c.expected}});
}

TEST(CharMotion, BackwardCountsBytesOverRunsOfTwoByteCharacters) {
    const CharCase cases[] = {{6, "\x02", 4}, {6, count(2) + "\x02", 4}, {6, count(3) + "\x02", 2}, {6, count(5) + "\x02", 0}};
    const std::string text = HIRA_A + KATA_A + KANJI_A;
    for (const CharCase& c : cases) run_edit_case({text, 0, c.start, c.keys, text, {0, c.expected}});
}

TEST(CharMotion, CrossesLineEndsAndStopsAtTheEndsOfTheBuffer) {
    EditorFixture f;
    f.set_text("ab\ncd");
    set_dot(f.ed(), 0, 2);
    f.type("\x06");
    EXPECT_EQ(f.dot(), std::make_pair(1, 0));
    f.type("\x02");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));

    f.type("\x05\x0e\x05\x06");  // end of the last line, then one more
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
    EXPECT_EQ(f.echo_line(), "End of buffer");
    EXPECT_EQ(f.bells(), 1);

    set_dot(f.ed(), 0, 1);
    f.type(count(5) + "\x02");  // partial motion is kept
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    EXPECT_EQ(f.echo_line(), "Beginning of buffer");
    EXPECT_EQ(f.bells(), 2);

    // An internal call shows nothing.
    f.type(std::string(1, '\0'));
    EXPECT_EQ(backward_char(f.ed(), arg::QUIET, 1), FALSE);
    EXPECT_EQ(forward_char(f.ed(), arg::QUIET, 99), FALSE);
    EXPECT_EQ(f.echo_line(), "Mark set");
}

TEST(CharMotion, ALoneFirstByteAtALineEndKeepsTheDotInsideTheLine) {
    EditorFixture f;
    f.set_text("a\xA4\nbc");
    set_dot(f.ed(), 0, 1);
    f.type("\x06");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
    set_dot(f.ed(), 0, 1);
    f.type(count(2) + "\x06");
    EXPECT_EQ(f.dot(), std::make_pair(1, 0));
}

TEST(LineMotion, BeginningAndEndOfLine) {
    run_edit_case({"hello", 0, 2, "\x05", "hello", {0, 5}});
    run_edit_case({"hello", 0, 2, "\x01", "hello", {0, 0}});
}

TEST(LineMotion, GoalColumnHoldsAcrossShortLinesAndTabs) {
    EditorFixture f;
    f.set_text("hello world\n\tx\nab\nhello world\n" + HIRA_A + HIRA_I + KATA_A);
    set_dot(f.ed(), 0, 5);
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(1, 0));  // the tab covers column 5: before it
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(2, 2));  // a shorter line: its end
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(3, 5));  // back at column 5
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(4, 4));  // the 2-byte character at columns 4-5
    f.type("\x10\x10\x10");
    EXPECT_EQ(f.dot(), std::make_pair(1, 0));

    // Another command ends the run: the next run starts from the new column.
    f.type("\x06\x10");
    EXPECT_EQ(f.dot(), std::make_pair(0, 8));  // after the tab: column 8
}

TEST(LineMotion, GoalColumnLandsOnTheFirstByteOfAWideCharacter) {
    EditorFixture f;
    f.set_text("abcdef\n" + HIRA_A + HIRA_I + KATA_A);
    set_dot(f.ed(), 0, 3);
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
}

// A byte 0x80-0x9F outside a pair shows as ~X in two cells, a control
// character as ^X: the goal column counts the cells the display shows.
TEST(LineMotion, GoalColumnCountsTheCellsOfEscapedBytes) {
    EditorFixture f;
    f.set_text("abcdef\n\x9b" "bcdef\n\x01" "bcdef\nabcdef");
    set_dot(f.ed(), 0, 4);
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(1, 3));  // ~[ covers columns 0-1
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(2, 3));  // ^A likewise
    f.type("\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(3, 4));
}

TEST(LineMotion, PreviousLineStopsAtTheFirstLine) {
    EditorFixture f;
    f.set_text("abc\ndef");
    set_dot(f.ed(), 1, 2);
    f.type(count(5) + "\x10");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
    EXPECT_EQ(f.bells(), 0);
    f.type(count(-1) + "\x10");  // negative: down
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
}

TEST(LineMotion, NextLinePastTheEndAddsLinesToAWritableBuffer) {
    struct Case {
        std::string text;
        int line;
        std::string keys;
        std::string expected;
        int dot_line;
    };
    const Case cases[] = {
        {"a\nb", 1, "\x0e", "a\nb\n", 2},
        {"a\nb\nc", 1, count(3) + "\x0e", "a\nb\nc\n\n", 4},  // two lines added
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text(c.text);
        set_dot(f.ed(), c.line, 1);
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.expected);
        EXPECT_EQ(f.dot(), std::make_pair(c.dot_line, 0));
        EXPECT_TRUE(f.ed().cb()->changed());
        EXPECT_EQ(f.row(22).substr(0, 5), "--**-");
    }
}

TEST(LineMotion, NextLineInAnEmptyBufferMakesTheDotLineAndOneBelow) {
    EditorFixture f;
    f.type("\x0e");
    EXPECT_EQ(f.text(), "\n");
    EXPECT_EQ(f.dot(), std::make_pair(1, 0));
}

TEST(LineMotion, LinesAddedToAnEmptyBufferShowInItsOtherWindow) {
    EditorFixture f;
    f.type("\x18" "2");  // two windows on the empty *scratch*
    f.type("\x0ex");
    ASSERT_EQ(f.text(), "\nx");
    Window* home = f.ed().cw();
    Window* other = home->next ? home->next : f.ed().windows;
    ASSERT_NE(other, home);
    EXPECT_EQ(f.row(home->first_row + 1), "x");
    EXPECT_EQ(f.row(other->first_row + 1), "x");
}

TEST(LineMotion, NextLineAtTheEndOfAReadOnlyBufferOnlyReports) {
    EditorFixture f;
    f.set_text("a\nb");
    f.ed().cb()->flags |= bflag::READONLY;
    set_dot(f.ed(), 1, 1);
    f.type("\x0e");
    EXPECT_EQ(f.text(), "a\nb");
    EXPECT_EQ(f.dot(), std::make_pair(1, 1));
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.bells(), 0);
    EXPECT_FALSE(f.ed().cb()->changed());
}

TEST(BufferMotion, BeginningAndEndSetTheMarkAtTheOldDot) {
    EditorFixture f;
    f.set_text("one\ntwo\nthree");
    set_dot(f.ed(), 1, 2);
    f.type("\x1b>");
    EXPECT_EQ(f.dot(), std::make_pair(2, 5));
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(1, 2));
    EXPECT_EQ(f.echo_line(), "Mark set");
    f.type("\x1b<");
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(2, 5));
}

TEST(Mark, SetAndExchange) {
    EditorFixture f;
    f.set_text("one\ntwo");
    f.type("\x18\x18");
    EXPECT_EQ(f.echo_line(), "No mark in this window");
    EXPECT_EQ(f.bells(), 1);

    set_dot(f.ed(), 0, 1);
    f.type(std::string(1, '\0'));
    EXPECT_EQ(f.echo_line(), "Mark set");
    set_dot(f.ed(), 1, 2);
    f.type("\x18\x18");
    EXPECT_EQ(f.dot(), std::make_pair(0, 1));
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(1, 2));
    EXPECT_EQ(f.screen().cursor_col(), 1);
}

TEST(GotoLine, ReplyChoosesTheLine) {
    struct Case {
        std::string reply;
        int status;
        int line;
    };
    const Case cases[] = {
        {"2", TRUE, 1},  {"0", TRUE, 3},   // 0: the last line
        {"-1", TRUE, 2}, {"-9", TRUE, 0},  // back from the last line, not past the first
        {"99", TRUE, 3}, {"x", TRUE, 3},   // not a number reads as 0
        {"", FALSE, 1},                    // nothing moves
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text("one\ntwo\nthree\nfour");
        set_dot(f.ed(), 1, 2);
        f.queue(c.reply + "\r");
        EXPECT_EQ(goto_line(f.ed(), 0, 1), c.status) << c.reply;
        EXPECT_EQ(f.dot(), std::make_pair(c.line, c.status == TRUE ? 0 : 2)) << c.reply;
    }
}

TEST(GotoLine, PromptsAndTakesAnArgumentWithoutAsking) {
    EditorFixture f;
    f.set_text("one\ntwo\nthree");
    f.queue("\x07");
    EXPECT_EQ(goto_line(f.ed(), 0, 1), ABORT);
    EXPECT_EQ(f.echo_line(), "Goto line:");
    EXPECT_EQ(goto_line(f.ed(), arg::DIGITS, 3), TRUE);
    EXPECT_EQ(f.dot(), std::make_pair(2, 0));
}

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + std::to_string(i);
    return s;
}

TEST(Scrolling, PageIsTheWindowLessTwoRows) {
    struct Case {
        int rows;  // terminal rows; the window has two fewer
        int expected_top;
    };
    for (Case c : {Case{24, 20}, Case{5, 1}, Case{4, 1}}) {
        EditorFixture f(c.rows, 80);
        f.set_text(numbered_lines(60));
        f.type("\x16");
        EXPECT_EQ(line_index(f.ed(), f.ed().cw()->top_line), c.expected_top) << c.rows;
        EXPECT_EQ(f.dot(), std::make_pair(c.expected_top, 0));  // the dot was scrolled off
        EXPECT_EQ(f.row(0), std::to_string(c.expected_top));
        f.type("\x1bv");
        EXPECT_EQ(line_index(f.ed(), f.ed().cw()->top_line), 0);
        EXPECT_EQ(f.row(0), "0");
    }
}

TEST(Scrolling, CountsRowsOfWrappedLines) {
    EditorFixture f;
    // Line 1 takes three rows of the 80-column screen.
    f.set_text("zero\n" + std::string(200, 'x') + "\ntwo\nthree\nfour");
    Window* wp = f.ed().cw();
    struct Step {
        std::string keys;
        int top;
        int row_offset;
    };
    const Step steps[] = {
        {count(2) + "\x16", 1, 1},      // into the long line's second row
        {count(2) + "\x16", 2, 0},      // out of it
        {count(1) + "\x1bv", 1, 2},     // back into its last row
        {count(-2) + "\x16", 1, 0},     // a negative count scrolls back
        {count(99) + "\x16", 4, 0},     // past the end: the last line's last row
        {count(99) + "\x1bv", 0, 0},
    };
    for (const Step& s : steps) {
        f.type(s.keys);
        EXPECT_EQ(line_index(f.ed(), wp->top_line), s.top) << s.keys;
        EXPECT_EQ(wp->top_row_offset, s.row_offset) << s.keys;
    }
}

TEST(Scrolling, DotOffScreenGoesToTheFirstByteOfTheTopRow) {
    EditorFixture f;
    f.set_text("zero\n" + std::string(200, 'x') + "\ntwo");
    f.type(count(2) + "\x16");
    EXPECT_EQ(f.dot().first, 1);
    EXPECT_EQ(f.screen().cursor_row(), 0);
    EXPECT_EQ(f.screen().cursor_col(), 0);
    EXPECT_GT(f.dot().second, 0);

    // A dot in the rows of the top line now hidden above the window moves
    // down to the first shown row instead of undoing the scroll.
    EditorFixture h;
    h.set_text(std::string(200, 'x') + "\nb");
    h.type(count(1) + "\x16");
    EXPECT_EQ(h.ed().cw()->top_row_offset, 1);
    EXPECT_EQ(h.dot(), std::make_pair(0, 79));
    EXPECT_EQ(h.screen().cursor_row(), 0);

    // A dot that stays in view is not moved.
    EditorFixture g;
    g.set_text(numbered_lines(60));
    set_dot(g.ed(), 21, 1);
    g.type(count(3) + "\x16");
    EXPECT_EQ(g.dot(), std::make_pair(21, 1));
}

TEST(Scrolling, OtherWindowScrollsWhileThisOneStaysCurrent) {
    EditorFixture f;
    f.set_text(numbered_lines(60));
    f.type("\x1b\x16");
    EXPECT_EQ(f.echo_line(), "No other window");
    EXPECT_EQ(f.bells(), 1);

    f.type("\x18" "2");
    Window* home = f.ed().cw();
    Window* other = home->next ? home->next : f.ed().windows;
    ASSERT_NE(other, home);
    f.type("\x1b\x16");
    EXPECT_EQ(f.ed().cw(), home);
    EXPECT_EQ(line_index(f.ed(), home->top_line), 0);
    EXPECT_EQ(line_index(f.ed(), other->top_line), other->rows - 2);
}

}  // namespace
}  // namespace qe::test
