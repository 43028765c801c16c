// The display and the terminal driver together, on a pseudo-terminal: what a
// user sees after each update must be what the display meant to show.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "commands/motion.h"
#include "commands/window_commands.h"
#include "core/commands.h"
#include "japanese/kanji.h"
#include "support/screen_harness.h"
#include "support/test_terminal.h"
#include "text/line.h"

namespace qe::test {
namespace {

std::string numbered_lines(int n, int width = 0) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        std::string line = "line " + std::to_string(i);
        if (width > 0) line.resize(static_cast<std::size_t>(width), static_cast<char>('a' + i % 26));
        s += (i ? "\n" : "") + line;
    }
    return s;
}

std::string repeat(std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

TEST(Screen, StartsInRawModeWithTheModeLineInStandout) {
    ScreenHarness h("qetest", 12, 40);
    termios tio{};
    ASSERT_EQ(tcgetattr(h.pty().slave_fd(), &tio), 0);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_TRUE(h.screen().alt_screen());  // ti was sent
    // Cut at the last column, inside the name's padding.
    EXPECT_EQ(h.row(10), "-----Qe: *scratch*");
    EXPECT_EQ(h.screen().row_text(10), std::string("-----Qe: *scratch*") + std::string(22, ' '));
    EXPECT_TRUE(h.standout_row(10));
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST(Screen, TypedKeysAppearAtTheCursor) {
    ScreenHarness h("qetest", 12, 40);
    h.command("a");
    h.command("b");
    h.command("\xA4\xA2", 2);  // each byte of a 2-byte character is a command
    EXPECT_EQ(h.row(0), "ab\xA4\xA2");
    EXPECT_EQ(h.screen().cursor_row(), 0);
    EXPECT_EQ(h.screen().cursor_col(), 4);
    EXPECT_EQ(h.row(10).substr(0, 5), "--**-");
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST(Screen, FinishLeavesTheScreenAndRestoresTheMode) {
    ScreenHarness h("qetest", 12, 40);
    echo_print(h.ed(), "bye");
    h.collect();
    screen_finish(h.ed());
    h.collect();
    // The region reset covers li#24 of the description, more than the 12 rows.
    EXPECT_EQ(h.sent(), "\x1b[1;24r\x1b[12;1H\x1b[K\x1b[?1049l");
    EXPECT_EQ(h.row(11), "");
    termios tio{};
    ASSERT_EQ(tcgetattr(h.pty().slave_fd(), &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ICANON);
    EXPECT_TRUE(tio.c_lflag & ECHO);
}

// 12 x 40: a window of rows 0..9, its mode line on row 10, the echo line on 11.
class Small : public ::testing::Test {
protected:
    ScreenHarness h{"qetest", 12, 40};
    Window* wp() { return h.ed().cw(); }
};

TEST_F(Small, LongLineWrapsWithContinuationMarks) {
    std::string text = repeat("0123456789", 10);
    h.insert(text);
    h.update();
    EXPECT_EQ(h.row(0), text.substr(0, 39) + "\\");
    EXPECT_EQ(h.row(1), text.substr(39, 39) + "\\");
    EXPECT_EQ(h.row(2), text.substr(78));
    EXPECT_EQ(h.screen().cursor_row(), 2);
    EXPECT_EQ(h.screen().cursor_col(), 22);
    EXPECT_TRUE(h.shows_virtual_screen());

    h.move_dot(0, 39);
    h.insert("X");  // the dot line alone is redrawn
    h.update();
    EXPECT_EQ(h.row(1), "X" + text.substr(39, 38) + "\\");
    EXPECT_EQ(h.row(2), text.substr(77));
    EXPECT_EQ(h.screen().cursor_row(), 1);
    EXPECT_EQ(h.screen().cursor_col(), 1);
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, RepaintSendsOnlyTheChangedMiddleAndErasesTheEnd) {
    h.insert("abcdefghijklmnopqrstuvwxyz");
    h.update();
    h.move_dot(0, 3);
    ldelete(h.ed(), 20, 0);
    h.update();
    EXPECT_EQ(h.row(0), "abcxyz");
    EXPECT_EQ(h.sent(), "\x1b[1;4Hxyz\x1b[K\x1b[1;4H");  // the blanks cost more than ce
    h.insert("0");
    h.update();
    EXPECT_EQ(h.sent(), "0xyz\x1b[1;5H");  // the cursor is already there
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, TabsAndControlCharacters) {
    h.insert("a\tb\x01" "c\x7f\n");
    h.insert(std::string(38, 'x') + "\x01z\n");   // the caret lands in column 38
    h.insert(std::string(33, 'x') + "\ty");       // the tab would pass column 38
    h.update();
    EXPECT_EQ(h.row(0), "a       b^Ac^?");
    EXPECT_EQ(h.row(1), std::string(38, 'x') + "^\\");
    EXPECT_EQ(h.row(2), "Az");
    EXPECT_EQ(h.row(3), std::string(33, 'x') + "      \\");
    EXPECT_EQ(h.row(4), "y");
    EXPECT_EQ(h.screen().cursor_row(), 4);
    EXPECT_EQ(h.screen().cursor_col(), 1);
    EXPECT_TRUE(h.shows_virtual_screen());

    h.move_dot(1, 39);  // on the z, drawn after the letter of the control character
    h.update();
    EXPECT_EQ(h.screen().cursor_row(), 2);
    EXPECT_EQ(h.screen().cursor_col(), 1);
    EXPECT_TRUE(h.shows_virtual_screen());
}

// A control character whose caret ends a row carries its letter to the next
// row, and everything after it moves one column on.
TEST_F(Small, ControlLetterCarriedToTheNextRow) {
    std::string digits = repeat("0123456789", 4).substr(0, 38);
    h.set_text(std::string(38, 'x') + "\x01" + digits + "\nnext");
    h.move_dot(0, 38 + 1 + 38);  // the end of the line: its third row, empty
    h.update();
    EXPECT_EQ(h.row(1), "A" + digits + "\\");
    EXPECT_EQ(h.row(2), "");
    EXPECT_EQ(h.row(3), "next");
    EXPECT_EQ(h.screen().cursor_row(), 2);
    EXPECT_EQ(h.screen().cursor_col(), 0);
    EXPECT_TRUE(h.shows_virtual_screen());

    // With the line's first row above the window the letter still leads.
    wp()->top_row_offset = 1;
    h.move_dot(0, 38 + 1 + 5);  // the digit 5, in column 6
    wp()->flags |= wflag::FULL;
    h.update();
    EXPECT_EQ(h.row(0), "A" + digits + "\\");
    EXPECT_EQ(h.screen().cursor_row(), 0);
    EXPECT_EQ(h.screen().cursor_col(), 6);
    EXPECT_EQ(h.screen().row_text(0)[6], '5');
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, TwoByteCharacterNeverStraddlesARow) {
    h.insert(std::string(38, 'x') + "\xA4\xA2\xA4\xA4");
    h.update();
    EXPECT_EQ(h.row(0), std::string(38, 'x') + "\\\\");
    EXPECT_EQ(h.row(1), "\xA4\xA2\xA4\xA4");
    EXPECT_EQ(h.screen().cursor_row(), 1);
    EXPECT_EQ(h.screen().cursor_col(), 4);
    EXPECT_TRUE(h.shows_virtual_screen());

    h.move_dot(0, 38);  // on the moved character
    h.update();
    EXPECT_EQ(h.screen().cursor_row(), 1);
    EXPECT_EQ(h.screen().cursor_col(), 0);

    // Edits that shift the pairs by one cell and change one byte of a pair.
    h.move_dot(0, 0);
    h.insert("y");
    h.update();
    EXPECT_EQ(h.row(0), "y" + std::string(38, 'x') + "\\");
    EXPECT_EQ(h.row(1), "\xA4\xA2\xA4\xA4");
    EXPECT_TRUE(h.shows_virtual_screen());
    h.move_dot(0, 39);
    ldelete(h.ed(), 2, 0);
    h.insert("\xB0\xA4");  // same second byte as the pair after it
    h.update();
    EXPECT_EQ(h.row(1), "\xB0\xA4\xA4\xA4");
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, ReframesWhenTheDotLeavesTheWindow) {
    h.set_text(numbered_lines(50));
    h.update();
    struct Step {
        int line;
        int reframe_row;  // 0 middle, r > 0 row r-1, r < 0 from the bottom
        int dot_row;
    };
    const Step steps[] = {
        {30, 0, 5},   // below the window: to the middle
        {10, 0, 5},   // above it
        {30, 3, 2},
        {30, -2, 8},
        {2, 0, 2},    // near the start the first line stays on row 0
        {30, 20, 9},  // beyond the window: its last row
        {30, -20, 0}, // and its first
    };
    for (const Step& s : steps) {
        h.move_dot(s.line);
        wp()->reframe_row = static_cast<int8_t>(s.reframe_row);
        if (s.reframe_row != 0) wp()->flags |= wflag::REFRAME;
        h.update();
        SCOPED_TRACE("line " + std::to_string(s.line) + " reframe row " + std::to_string(s.reframe_row));
        EXPECT_EQ(h.row(s.dot_row), "line " + std::to_string(s.line));
        EXPECT_EQ(h.row(0), "line " + std::to_string(s.line - s.dot_row));
        EXPECT_EQ(h.screen().cursor_row(), s.dot_row);
        EXPECT_EQ(h.screen().cursor_col(), 0);
        EXPECT_TRUE(h.shows_virtual_screen());
    }
}

TEST_F(Small, DotOnTheLastRowStaysWithoutReframe) {
    h.set_text(numbered_lines(50));
    h.update();
    h.move_dot(9);
    h.update();
    h.move_dot(10);  // one row past the window
    h.update();
    EXPECT_EQ(h.row(0), "line 5");
    EXPECT_EQ(h.screen().cursor_row(), 5);
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, DotAtTheEndOfTheBufferIsVisible) {
    h.set_text(numbered_lines(40));
    wp()->top_line = h.line(31);
    wp()->dot_line = h.ed().cb()->header;  // after the last line
    wp()->dot_offset = 0;
    wp()->flags |= wflag::MOVED | wflag::FULL;
    h.update();
    EXPECT_EQ(h.row(0), "line 31");
    EXPECT_EQ(h.row(8), "line 39");
    EXPECT_EQ(h.screen().cursor_row(), 9);
    EXPECT_EQ(h.screen().cursor_col(), 0);
    EXPECT_TRUE(h.shows_virtual_screen());
}

// A line of rows "r00....", "r01....", each exactly one row of 39 cells.
std::string tall_line(int rows) {
    std::string s;
    for (int k = 0; k < rows; ++k) {
        std::string r = (k < 10 ? "r0" : "r") + std::to_string(k);
        r.resize(39, '.');
        s += r;
    }
    return s;
}

TEST_F(Small, TopLineTallerThanTheWindowShowsItsRowsFromTheOffset) {
    h.set_text(tall_line(30) + "\nnext");
    h.move_dot(0, 39 * 12);  // row 12 of the line, reframed to the middle
    h.update();
    EXPECT_EQ(wp()->top_row_offset, 7);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(h.row(r).substr(0, 3), "r" + std::to_string(r + 7 + 100).substr(1)) << r;
    EXPECT_EQ(h.row(9).back(), '\\');
    EXPECT_EQ(h.screen().cursor_row(), 5);
    EXPECT_EQ(h.screen().cursor_col(), 0);
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, CutTwoByteRowsEndWithContinuationCells) {
    // Row k of the line holds 19 characters B0+k A1; the 20th moves on.
    std::string line;
    for (int k = 0; k < 16; ++k) line += repeat(std::string{static_cast<char>(0xB0 + k), '\xA1'}, 19);
    h.set_text(line);
    h.update();
    wp()->top_row_offset = 4;
    h.move_dot(0, 38 * 6);  // row 6 of the line, row 2 of the window
    wp()->flags |= wflag::FULL;
    h.update();
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(h.row(r), repeat(std::string{static_cast<char>(0xB4 + r), '\xA1'}, 19) + "\\\\") << r;
    EXPECT_EQ(h.screen().cursor_row(), 2);
    EXPECT_EQ(h.screen().cursor_col(), 0);
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, SecondWindowOnTheSameBufferFollowsAnEdit) {
    h.set_text(numbered_lines(20));
    h.update();
    ASSERT_EQ(split_window_vertically(h.ed(), 0, 1), TRUE);
    h.update();
    EXPECT_TRUE(h.shows_virtual_screen());
    h.move_dot(1);
    h.insert("EDIT ");
    h.update();
    for (Window* w = h.ed().windows; w; w = w->next) {
        bool shown = false;
        for (int r = w->first_row; r < w->first_row + w->rows; ++r) shown |= h.row(r) == "EDIT line 1";
        EXPECT_TRUE(shown) << "window at row " << static_cast<int>(w->first_row);
        EXPECT_EQ(h.row(w->first_row + w->rows).substr(0, 5), "--**-");
    }
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(Small, NoUpdateWhileKeysArePushedBackOrACharacterIsHalfInserted) {
    h.insert("x");
    term_unget(h.ed().term, 'a');
    h.update();
    EXPECT_EQ(h.sent(), "");
    term_get(h.ed().term);
    h.ed().keyboard.lead_byte_pending = true;
    h.update();
    EXPECT_EQ(h.sent(), "");
    h.ed().keyboard.lead_byte_pending = false;
    h.update();
    EXPECT_EQ(h.row(0), "x");
    EXPECT_TRUE(h.shows_virtual_screen());
}

// Rows sent are no longer marked changed, so the next update of one edited
// line looks at that line's rows only.
TEST_F(Small, AnUpdateLeavesNoRowMarkedChanged) {
    h.set_text(numbered_lines(20));
    h.update();
    h.insert("x");
    h.update();
    h.move_dot(15);
    h.update();
    for (int r = 0; r < 11; ++r) EXPECT_FALSE(h.ed().display.virt[r].flags & rowflag::CHANGED) << "row " << r;
    EXPECT_TRUE(h.shows_virtual_screen());
}

// A terminal without cd, whose description gives no size either.
constexpr const char* NO_CD_TERMCAP =
    "qetest-nocd|test terminal without cd:am:cm=\\E[%i%d;%dH:up=\\E[A:ce=\\E[K:so=\\E[7m:se=\\E[m:\n";

struct RedrawCase {
    const char* terminal;
    const char* termcap;  // null: the shared test descriptions
    const char* erase;    // how the redraw clears the screen
};

class FullRedraw : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(FullRedraw, RepaintsWhatTheDisplayDoesNotKnow) {
    ScreenHarness h(GetParam().terminal, 12, 40, GetParam().termcap);
    h.set_text(numbered_lines(5));
    h.update();
    std::string garbage = "\x1b[3;5Hgarbage\x1b[8;1Hmore\x1b[11;1H\x1b[K";
    ASSERT_EQ(write(h.pty().slave_fd(), garbage.data(), garbage.size()), static_cast<ssize_t>(garbage.size()));
    h.update();  // nothing changed: the display sends nothing
    EXPECT_EQ(h.row(2), "linegarbage");
    EXPECT_EQ(h.row(7), "more");
    EXPECT_EQ(h.row(10), "");

    h.ed().display.full_redraw = true;
    h.update();
    EXPECT_EQ(h.sent().rfind(GetParam().erase, 0), 0u);
    EXPECT_EQ(h.row(2), "line 2");
    EXPECT_EQ(h.row(7), "");
    EXPECT_EQ(h.row(10).substr(0, 9), "-----Qe: ");
    EXPECT_TRUE(h.shows_virtual_screen());
}

INSTANTIATE_TEST_SUITE_P(Terminals, FullRedraw,
                         ::testing::Values(RedrawCase{"qetest", nullptr, "\x1b[1;1H\x1b[J"},
                                           RedrawCase{"qetest-nocd", NO_CD_TERMCAP, "\x1b[1;1H\x1b[K\x1b[2;1H\x1b[K"}));

// The mode line on 24 x 80.
class ModeLine : public ::testing::Test {
protected:
    ScreenHarness h{"qetest", 24, 80};
    Buffer* bp() { return h.ed().cb(); }
    std::string expected(const char* state, std::string name, const char* codes) {
        std::string s = std::string("--") + state + "-Qe: " + name;
        if (s.size() < 42) s.resize(42, ' ');
        s += std::string("(") + codes + "fundamental)";
        s.resize(80, '-');
        return s;
    }
};

TEST_F(ModeLine, ShowsStateNameAndCodesInStandout) {
    EXPECT_EQ(h.row(22), expected("--", "*scratch*", "-EE:"));
    EXPECT_TRUE(h.standout_row(22));

    h.insert("x");
    h.update();
    EXPECT_EQ(h.row(22), expected("**", "*scratch*", "-EE:"));

    bp()->flags |= bflag::READONLY;  // changed and read-only
    bp()->kanji_code = KANJI_JIS;
    h.ed().kanji.display_code = KANJI_SJIS;
    mark_mode_lines(h.ed(), bp());
    h.update();
    EXPECT_EQ(h.row(22), expected("%%", "*scratch*", "JES:"));
    EXPECT_TRUE(h.standout_row(22));
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST_F(ModeLine, LongModeLineIsCutAtTheLastColumn) {
    ASSERT_EQ(split_window_vertically(h.ed(), 0, 1), TRUE);
    h.insert("text");
    h.update();
    Window* upper = h.ed().windows;
    int mode_row = upper->first_row + upper->rows;
    bp()->name = std::string(100, 'n');
    mark_mode_lines(h.ed(), bp());
    h.update();
    EXPECT_EQ(h.row(mode_row), ("--**-Qe: " + bp()->name).substr(0, 80));
    EXPECT_TRUE(h.standout_row(mode_row));
    EXPECT_EQ(h.row(mode_row + 1), "text");  // the lower window's first row
    EXPECT_TRUE(h.shows_virtual_screen());
}

// The scrolling optimisation on each test terminal: row insertion and
// deletion when they are cheaper, through the capabilities the terminal has.
struct ScrollCase {
    const char* terminal;
    const char* insertion;  // what inserting rows sends
    const char* deletion;   // what deleting rows sends
    const char* never;      // sequences of capabilities the terminal lacks, if any
};

const char* const REGION = "\x1b\\[\\d+;\\d+r";

const ScrollCase SCROLL_CASES[] = {
    {"qetest", "\x1b\\[\\d+;\\d+r\x1b\\[\\d+;1H(\x1bM)+", "\x1b\\[\\d+;\\d+r\x1b\\[\\d+;1H\n+", nullptr},
    {"qetest-noinsdel", "\x1b\\[\\d+;\\d+r\x1b\\[\\d+;1H(\x1bM)+", "\x1b\\[\\d+;\\d+r\x1b\\[\\d+;1H\n+", "\x1b\\[\\d*[LM]"},
    {"qetest-nocs", "\x1b\\[\\d+M\x1b\\[\\d+;1H\x1b\\[\\d+L", "\x1b\\[\\d+M\x1b\\[\\d+;1H\x1b\\[\\d+L", REGION},
};

class Scrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(Scrolling, InsertsAndDeletesRowsAndStaysRight) {
    const ScrollCase& c = GetParam();
    ScreenHarness h(c.terminal, 24, 80);
    h.set_text(numbered_lines(60, 70));
    h.update();
    echo_print(h.ed(), "keep me");
    h.collect();
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(h.shows_virtual_screen());
        if (c.never) {
            EXPECT_FALSE(sends(h.sent(), c.never)) << "sent a missing capability";
        }
        EXPECT_EQ(h.row(23), "keep me");
    };

    h.move_dot(3);
    h.insert("new 1\nnew 2\nnew 3\nnew 4\n");
    h.update();
    EXPECT_TRUE(sends(h.sent(), c.insertion));
    EXPECT_EQ(h.sent().find("line 10"), std::string::npos) << "a moved row was drawn again";
    EXPECT_EQ(h.row(3), "new 1");
    EXPECT_EQ(h.row(7), numbered_lines(4, 70).substr(3 * 71));
    check("insert four lines");

    h.move_dot(3);
    ldelete(h.ed(), 4 * 6, 0);
    h.update();
    EXPECT_TRUE(sends(h.sent(), c.deletion));
    EXPECT_EQ(h.sent().find("line 10"), std::string::npos) << "a moved row was drawn again";
    EXPECT_EQ(h.row(3).substr(0, 7), "line 3d");
    check("delete them again");

    h.move_dot(0);
    ldelete(h.ed(), 2 * 71, 0);  // the window's first two lines
    h.update();
    EXPECT_EQ(h.row(0).substr(0, 7), "line 2c");
    check("delete the top lines");

    h.move_dot(40);  // far away: the window is reframed
    h.update();
    EXPECT_EQ(h.row(11).substr(0, 8), "line 42q");
    check("reframe");

    // The lines are now numbered two less than their text says.
    auto dot_to_top_row = [&](int line) {
        h.move_dot(line);
        h.ed().cw()->reframe_row = 1;
        h.ed().cw()->flags |= wflag::REFRAME;
        h.update();
        EXPECT_EQ(h.row(0).substr(0, 7), "line " + std::to_string(line + 2));
    };
    dot_to_top_row(33);  // four rows up: they come in at the bottom
    EXPECT_TRUE(sends(h.sent(), c.deletion));
    check("scroll forward");
    dot_to_top_row(30);  // three rows down: they come in at the top
    EXPECT_TRUE(sends(h.sent(), c.insertion));
    check("scroll backward");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Scrolling, ::testing::ValuesIn(SCROLL_CASES),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) { return terminal_test_name(info.param.terminal); });

// A terminal that can neither insert nor delete rows nor set a region.
constexpr const char* NO_SCROLL_TERMCAP =
    "qetest-noscroll|test terminal without row insertion:co#80:li#24:am:cm=\\E[%i%d;%dH:up=\\E[A:"
    "ce=\\E[K:cd=\\E[J:so=\\E[7m:se=\\E[m:\n";

TEST(Screen, WithoutRowInsertionRowsAreRepaintedInPlace) {
    ScreenHarness h("qetest-noscroll", 24, 80, NO_SCROLL_TERMCAP);
    h.set_text(numbered_lines(60, 70));
    h.update();
    h.move_dot(3);
    h.insert("new 1\nnew 2\n");
    h.update();
    EXPECT_FALSE(sends(h.sent(), "\x1b\\[\\d*[LMr]|\x1bM")) << "asked for a capability the terminal lacks";
    EXPECT_EQ(h.row(5), numbered_lines(4, 70).substr(3 * 71));
    EXPECT_TRUE(h.shows_virtual_screen());
    h.move_dot(3);
    ldelete(h.ed(), 2 * 6, 0);
    h.update();
    EXPECT_FALSE(sends(h.sent(), "\x1b\\[\\d*[LMr]|\x1bM"));
    EXPECT_TRUE(h.shows_virtual_screen());
}

TEST(Screen, JisDisplayCodeSendsShiftEscapes) {
    ScreenHarness h("qetest", 24, 80);
    Editor& ed = h.ed();
    ed.kanji.display_code = KANJI_JIS;
    ed.display.full_redraw = true;
    h.update();
    EXPECT_NE(h.sent().find("(-EJ:fundamental)"), std::string::npos);

    h.insert("a\xA4\xA2" "b");
    h.update();
    EXPECT_NE(h.sent().find("a\x1b$@\x24\x22\x1b(Jb"), std::string::npos);

    // A changed character followed by an unchanged 2-byte one: the terminal
    // is left in kanji mode for the text that follows.
    h.set_text("ab\xB0\xA1");
    h.update();
    h.move_dot(0, 1);
    ldelete(ed, 1, 0);
    h.insert("c");
    h.update();
    EXPECT_NE(h.sent().find("c\x1b$@"), std::string::npos);
    // A pair whose second byte is unchanged goes out whole.
    h.move_dot(0, 2);
    ldelete(ed, 2, 0);
    h.insert("\xB1\xA1");
    h.update();
    EXPECT_NE(h.sent().find("\x31\x21"), std::string::npos);
    for (char b : h.sent()) EXPECT_LT(static_cast<unsigned char>(b), 0x80) << "an 8-bit byte on a 7-bit terminal";
}

}  // namespace
}  // namespace qe::test
