/*
 * Drives the window commands by key strings or direct calls, then checks both the window list and
 * the text on a simulated screen. Each Windows object owns its own editor, so the cases of a loop
 * share no state. A terminal of n rows gives a lone window n - 2, since its mode line and the echo
 * line take the last two; a split costs one more row for the second mode line. The resize and
 * delete tests scroll a window to a known line, change the heights and check that the text keeps
 * its screen rows. After a direct call, window text is read once f.type("") has redrawn it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "core/window_layout.h"
#include "support/editor_fixture.h"
#include "text/text_test_util.h"

namespace qe::test {
namespace {

// The literal is cut before the digit because a hex escape takes in every hex digit after it:
// "\x182" would be one escape, not C-x and 2. '^' and 'o' are no hex digits, so those strings need
// no cut.
const char* const kSplit = "\x18" "2";
const char* const kEnlarge = "\x18^";
const char* const kDelete = "\x18" "0";
const char* const kDeleteOthers = "\x18" "1";
const char* const kOther = "\x18o";

std::string numbered_lines(int n) {
    std::string s;
    // The newline goes in front of every line but the first, so there are exactly n lines and no
    // empty one at the end: n = 3 gives line0, line1, line2. In such a text L(i) is the line that
    // reads "line" + i.
    for (int i = 0; i < n; ++i) s += (i ? "\nline" : "line") + std::to_string(i);
    return s;
}

class Windows {
public:
    explicit Windows(int rows = 24) : f(rows, 80), ed(f.ed()) {}

    // f must stay declared before ed: members are initialised in declaration order, and ed refers
    // to the editor that f holds.
    EditorFixture f;
    Editor& ed;

    // Runs one command from keys, redraws, and returns its status.
    int run(std::string_view keys) {
        f.queue(keys);
        int s = f.step();
        f.type("");
        return s;
    }
    std::vector<Window*> list() const {
        std::vector<Window*> v;
        for (Window* wp = ed.windows; wp; wp = wp->next) v.push_back(wp);
        return v;
    }
    Line* L(int i) { return line_at(ed.cb(), i); }
    // Asks for the words and for standout in column 0, so that buffer text with the same words
    // does not pass as a mode line.
    bool mode_line(int r) { return f.row(r).find("Qe: ") != std::string::npos && f.screen().standout(r, 0); }
    // Shows the window's buffer from line `top`, its dot on line `dot`.
    void scroll(Window* wp, int top, int dot) {
        wp->top_line = L(top);
        wp->top_row_offset = 0;
        // The top line was written straight into the window, so FULL asks for all of it to be
        // drawn again. Callers pick a dot within the rows shown from `top`: top 5 with dot 15 is
        // the last of 11 rows.
        wp->flags |= wflag::FULL;
        set_dot(wp, L(dot), 0);
        f.type("");
    }
    // Splits a window on 40 numbered lines and shows the lower window from
    // line `top`, its dot on line `dot`.
    std::vector<Window*> two_windows(int top, int dot) {
        f.set_text(numbered_lines(40));
        // EXPECT, not ASSERT: a failed ASSERT returns without a value, which does not compile in a
        // function that returns a vector.
        EXPECT_EQ(run(kSplit), TRUE);
        auto v = list();
        scroll(v[1], top, dot);
        return v;
    }
    // Two windows: the upper one's rows, then the lower one's first row, rows
    // and top line, after a redraw.
    void expect_bands(int upper_rows, int lower_first, int lower_rows, int lower_top) {
        f.type("");
        auto v = list();
        // A failure here leaves this helper but not the calling test. It keeps v[1] from being
        // read when there is no second window.
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0]->first_row, 0);
        EXPECT_EQ(v[0]->rows, upper_rows);
        EXPECT_EQ(v[1]->first_row, lower_first);
        EXPECT_EQ(v[1]->rows, lower_rows);
        EXPECT_EQ(v[1]->top_line, L(lower_top));
        // The upper window starts at row 0, so its mode line is on the row numbered like its
        // height.
        EXPECT_TRUE(mode_line(upper_rows));
        EXPECT_EQ(f.row(lower_first), "line" + std::to_string(lower_top));
    }
    std::vector<std::string> rows(int from, int to) {
        std::vector<std::string> v;
        for (int r = from; r < to; ++r) v.push_back(f.row(r));
        return v;
    }
};

TEST(WindowSplit, HalvesTheWindowOnOddAndEvenHeights) {
    struct Case {
        int terminal_rows, upper, lower;
    };
    // The window has terminal_rows - 2 rows, one goes to the new mode line, and the lower window
    // gets the odd row. 24 gives 22, less 1 is 21, so 10 and 11; 23 gives 20, so 10 and 10; 5
    // gives 2, so 1 and 1.
    for (Case c : {Case{24, 10, 11}, {23, 10, 10}, {5, 1, 1}}) {
        SCOPED_TRACE(c.terminal_rows);
        Windows w(c.terminal_rows);
        w.f.set_text(numbered_lines(30));
        Window* old = w.ed.cw();
        ASSERT_EQ(w.run(kSplit), TRUE);
        auto v = w.list();
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0], old);
        EXPECT_EQ(w.ed.cw(), old);
        EXPECT_EQ(v[0]->first_row, 0);
        EXPECT_EQ(v[0]->rows, c.upper);
        EXPECT_EQ(v[1]->first_row, c.upper + 1);
        EXPECT_EQ(v[1]->rows, c.lower);
        EXPECT_EQ(v[1]->buffer, old->buffer);
        EXPECT_EQ(old->buffer->window_count, 2);
        EXPECT_EQ(v[1]->top_line, v[0]->top_line);
        EXPECT_TRUE(w.mode_line(c.upper));
        EXPECT_TRUE(w.mode_line(c.terminal_rows - 2));
        EXPECT_EQ(w.f.row(0), "line0");
        EXPECT_EQ(w.f.row(c.upper + 1), "line0");
    }
}

TEST(WindowSplit, RefusesWindowsBelowThreeRows) {
    // Four terminal rows leave a window of 2, too few for two text rows and a mode line between
    // them. Five leave 3, which splits once into 1 and 1.
    Windows two(4);
    EXPECT_EQ(two.run(kSplit), FALSE);
    EXPECT_EQ(two.f.echo_line(), "Cannot split a 2 line window");
    EXPECT_EQ(two.f.bells(), 1);
    EXPECT_EQ(two.list().size(), 1u);

    Windows three(5);
    ASSERT_EQ(three.run(kSplit), TRUE);
    EXPECT_EQ(three.run(kSplit), FALSE);
    EXPECT_EQ(three.f.echo_line(), "Cannot split a 1 line window");
    EXPECT_EQ(three.list().size(), 2u);
}

// The new window goes on top when the dot is below the upper part; either
// way the dot keeps its screen row unless it would be on the new mode line.
TEST(WindowSplit, DotKeepsItsScreenRow) {
    struct Case {
        int dot_line;
        bool new_on_top;
        int top_line, cursor_row;
    };
    for (Case c : {Case{0, false, 0, 0}, {9, false, 0, 9}, {10, false, 1, 9}, {11, true, 11, 11},
                   {15, true, 11, 15}, {21, true, 11, 21}}) {
        SCOPED_TRACE(c.dot_line);
        Windows w;
        w.f.set_text(numbered_lines(40));
        set_dot(w.ed.cw(), w.L(c.dot_line), 0);
        Window* old = w.ed.cw();
        // Uses queue and step instead of run() so that the top lines are checked as the command
        // left them, before a redraw.
        w.f.queue(kSplit);
        ASSERT_EQ(w.f.step(), TRUE);
        auto v = w.list();
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(w.ed.cw(), old);
        EXPECT_EQ(v[c.new_on_top ? 1 : 0], old);
        EXPECT_EQ(old->first_row, c.new_on_top ? 11 : 0);
        EXPECT_EQ(old->rows, c.new_on_top ? 11 : 10);
        for (Window* wp : v) EXPECT_EQ(wp->top_line, w.L(c.top_line));
        w.f.type("");
        EXPECT_EQ(w.f.screen().cursor_row(), c.cursor_row);
        EXPECT_EQ(w.f.row(c.cursor_row), "line" + std::to_string(c.dot_line));
        EXPECT_EQ(w.f.row(old->first_row), "line" + std::to_string(c.top_line));
    }
}

TEST(WindowSplit, TopLineMovesByScreenRowsIntoAWrappedLine) {
    Windows w;
    // A wrapped row holds 79 characters and a backslash, so the 200 a's take 79 + 79 + 42 over
    // three rows.
    std::string text = numbered_lines(9) + "\n" + std::string(200, 'a') + "\n" + numbered_lines(20);
    w.f.set_text(text);  // the line of a's fills rows 9..11; "line k" after it is line 10 + k on row 12 + k
    set_dot(w.ed.cw(), w.L(13), 0);
    w.f.type("");
    ASSERT_EQ(w.f.row(15), "line3");
    ASSERT_EQ(w.run(kSplit), TRUE);
    Window* cur = w.ed.cw();
    EXPECT_EQ(cur->first_row, 11);
    EXPECT_EQ(cur->top_line, w.L(9));
    // The lower window starts at row 11, which showed the third row of the a's, so its top is that
    // line with 2 rows skipped. Starting at the whole line would push line3 down from row 15.
    EXPECT_EQ(cur->top_row_offset, 2);
    EXPECT_EQ(w.list()[0]->top_row_offset, 2);
    EXPECT_EQ(w.f.row(11), std::string(42, 'a'));
    EXPECT_EQ(w.f.row(12), "line0");
    EXPECT_EQ(w.f.row(15), "line3");
    EXPECT_EQ(w.f.screen().cursor_row(), 15);
    EXPECT_EQ(w.f.row(0), std::string(42, 'a'));

    // Back by rows: first inside the wrapped line, then into the line above.
    ASSERT_EQ(enlarge_window(w.ed, 0, 1), TRUE);
    EXPECT_EQ(cur->top_line, w.L(9));
    EXPECT_EQ(cur->top_row_offset, 1);
    w.f.type("");
    EXPECT_EQ(w.f.row(10), std::string(79, 'a') + "\\");
    ASSERT_EQ(enlarge_window(w.ed, 0, 2), TRUE);
    EXPECT_EQ(cur->top_line, w.L(8));
    EXPECT_EQ(cur->top_row_offset, 0);
    w.f.type("");
    EXPECT_EQ(w.f.row(8), "line8");
    EXPECT_EQ(w.f.row(15), "line3");
}

TEST(WindowResize, OneWindowCannotChange) {
    Windows w;
    EXPECT_EQ(w.run(kEnlarge), FALSE);
    EXPECT_EQ(w.f.echo_line(), "Only one window");
    EXPECT_EQ(shrink_window(w.ed, 0, 1), FALSE);
    EXPECT_EQ(w.ed.cw()->rows, 22);
}

TEST(WindowResize, EnlargeTakesRowsFromTheWindowBelow) {
    Windows w;
    auto v = w.two_windows(5, 15);
    ASSERT_EQ(w.f.row(11), "line5");

    ASSERT_EQ(w.run(kEnlarge), TRUE);
    w.expect_bands(11, 12, 10, 6);  // the lower text stays on its rows
    EXPECT_EQ(w.f.row(10), "line10");

    // The neighbour's whole height is refused; one row less is not.
    EXPECT_EQ(w.run("\x15" "10" "\x18^"), FALSE);
    EXPECT_EQ(w.f.echo_line(), "Impossible change");
    w.expect_bands(11, 12, 10, 6);
    ASSERT_EQ(w.run("\x15" "9" "\x18^"), TRUE);
    w.expect_bands(20, 21, 1, 15);

    // A negative count shrinks.
    ASSERT_EQ(w.run("\x15-9\x18^"), TRUE);
    w.expect_bands(11, 12, 10, 6);
}

TEST(WindowResize, TheLastWindowTradesRowsWithTheWindowAbove) {
    Windows w;
    auto v = w.two_windows(5, 15);
    ASSERT_EQ(w.run(kOther), TRUE);
    ASSERT_EQ(w.ed.cw(), v[1]);

    ASSERT_EQ(enlarge_window(w.ed, 0, 2), TRUE);
    w.expect_bands(8, 9, 13, 3);
    EXPECT_EQ(w.f.row(11), "line5");

    EXPECT_EQ(shrink_window(w.ed, 0, 13), FALSE);
    EXPECT_EQ(w.f.echo_line(), "Impossible change");
    ASSERT_EQ(shrink_window(w.ed, 0, 4), TRUE);
    w.expect_bands(12, 13, 9, 7);
}

TEST(WindowResize, ShrinkGivesRowsToTheWindowBelow) {
    Windows w;
    auto v = w.two_windows(5, 5);

    // The current window is the upper one with 10 rows, so a shrink by 10 would leave it nothing.
    EXPECT_EQ(shrink_window(w.ed, 0, 10), FALSE);
    EXPECT_EQ(w.f.echo_line(), "Impossible change");
    ASSERT_EQ(shrink_window(w.ed, 0, 2), TRUE);
    w.expect_bands(8, 9, 13, 3);
    EXPECT_EQ(w.f.row(11), "line5");

    ASSERT_EQ(shrink_window(w.ed, 0, -1), TRUE);  // a negative count enlarges
    EXPECT_EQ(v[0]->rows, 9);
}

TEST(WindowDelete, TheLastWindowGivesItsRowsToTheWindowAbove) {
    Windows w;
    w.f.set_text(numbered_lines(40));
    ASSERT_EQ(w.run(kSplit), TRUE);
    auto v = w.list();
    Buffer* other = buffer_find(w.ed, "other", true);
    ASSERT_EQ(buffer_append_line(w.ed, other, "text"), TRUE);
    show_buffer(w.ed, other, v[1], wflag::FULL);
    // Dot and mark get different offsets, so that a mix-up of the two would show in the saved
    // values below.
    set_dot(v[1], line_at(other, 0), 2);
    set_mark(v[1], line_at(other, 0), 1);
    ASSERT_EQ(w.run(kOther), TRUE);
    ASSERT_EQ(w.ed.cb(), other);

    ASSERT_EQ(w.run(kDelete), TRUE);
    ASSERT_EQ(w.list().size(), 1u);
    EXPECT_EQ(w.ed.cw(), v[0]);
    EXPECT_EQ(w.ed.cb(), v[0]->buffer);
    EXPECT_EQ(v[0]->first_row, 0);
    EXPECT_EQ(v[0]->rows, 22);
    // The deleted window was the last one on this buffer. Its dot and mark must move into the
    // buffer, or they would be lost with the window.
    EXPECT_EQ(other->window_count, 0);
    EXPECT_EQ(other->saved_dot, line_at(other, 0));
    EXPECT_EQ(other->saved_dot_offset, 2);
    EXPECT_EQ(other->saved_mark, line_at(other, 0));
    EXPECT_EQ(other->saved_mark_offset, 1);
    EXPECT_TRUE(w.mode_line(22));
    EXPECT_EQ(w.f.row(21), "line21");
}

TEST(WindowDelete, TheFirstWindowGivesItsRowsToTheWindowBelow) {
    Windows w;
    auto v = w.two_windows(12, 12);
    ASSERT_EQ(w.run(kDelete), TRUE);
    ASSERT_EQ(w.list().size(), 1u);
    EXPECT_EQ(w.ed.windows, v[1]);
    EXPECT_EQ(w.ed.cw(), v[1]);
    EXPECT_EQ(v[1]->first_row, 0);
    EXPECT_EQ(v[1]->rows, 22);
    // The window starts 11 rows higher, so its top goes back 11 lines, from 12 to 1, and line12 is
    // still on row 11.
    EXPECT_EQ(v[1]->top_line, w.L(1));  // the text stays on its rows
    EXPECT_EQ(w.f.row(11), "line12");
    EXPECT_EQ(w.f.row(0), "line1");
    EXPECT_EQ(w.ed.cb()->window_count, 1);

    EXPECT_EQ(w.run(kDelete), FALSE);
    EXPECT_EQ(w.f.echo_line(), "Only one window");
}

TEST(WindowDelete, DeleteOtherWindowsKeepsTheTextOnItsRows) {
    Windows w;
    w.f.set_text(numbered_lines(60));
    ASSERT_EQ(w.run(kSplit), TRUE);   // 10 / 11
    ASSERT_EQ(w.run(kOther), TRUE);
    // The lower window's 11 rows lose one to a mode line and halve to 5 and 5. The middle window
    // therefore covers rows 11 to 15, the range compared before and after.
    ASSERT_EQ(w.run(kSplit), TRUE);   // 10 / 5 / 5
    auto v = w.list();
    ASSERT_EQ(v.size(), 3u);
    Window* middle = w.ed.cw();
    ASSERT_EQ(middle, v[1]);
    ASSERT_EQ(middle->first_row, 11);
    w.scroll(middle, 30, 30);
    Buffer* other = buffer_find(w.ed, "other", true);
    show_buffer(w.ed, other, v[0], wflag::FULL);
    w.f.type("");
    auto before = w.rows(11, 16);
    ASSERT_EQ(before[0], "line30");

    ASSERT_EQ(w.run(kDeleteOthers), TRUE);
    ASSERT_EQ(w.list().size(), 1u);
    EXPECT_EQ(w.ed.cw(), middle);
    EXPECT_EQ(middle->first_row, 0);
    EXPECT_EQ(middle->rows, 22);
    EXPECT_EQ(middle->top_line, w.L(19));
    EXPECT_EQ(w.rows(11, 16), before);
    EXPECT_EQ(w.f.row(0), "line19");
    EXPECT_EQ(other->window_count, 0);
    EXPECT_EQ(w.ed.cb()->window_count, 1);
}

TEST(WindowDelete, DeleteOtherWindowsStopsAtTheFirstLine) {
    Windows w;
    w.f.set_text(numbered_lines(40));
    set_dot(w.ed.cw(), w.L(15), 0);
    ASSERT_EQ(w.run(kSplit), TRUE);  // the current window is the lower one, its top line 11
    Window* cur = w.ed.cw();
    // The window starts at row 11 but has just 3 lines above its top. Going back 11 rows runs into
    // the start of the buffer, so here the text moves up instead of keeping its rows.
    w.scroll(cur, 3, 3);
    ASSERT_EQ(w.run(kDeleteOthers), TRUE);
    EXPECT_EQ(cur->top_line, w.L(0));
    EXPECT_EQ(cur->top_row_offset, 0);
    EXPECT_EQ(w.f.row(0), "line0");
}

TEST(WindowOther, CyclesAndFollowsTheBuffer) {
    Windows w;
    ASSERT_EQ(w.run(kSplit), TRUE);
    auto v = w.list();
    Buffer* other = buffer_find(w.ed, "other", true);
    show_buffer(w.ed, other, v[1], 0);
    ASSERT_EQ(w.run(kOther), TRUE);
    EXPECT_EQ(w.ed.cw(), v[1]);
    EXPECT_EQ(w.ed.cb(), other);
    // From the last window the command wraps round to the first, and the current buffer changes
    // along with the window.
    ASSERT_EQ(w.run(kOther), TRUE);
    EXPECT_EQ(w.ed.cw(), v[0]);
    EXPECT_EQ(w.ed.cb(), v[0]->buffer);
}

// Without an argument the dot line goes to the middle row; an argument n
// puts it on row n counted from 0, a negative one counts from the bottom.
TEST(WindowRecenter, PutsTheDotLineOnTheRowAsked) {
    struct Case {
        const char* keys;
        int row;
    };
    const Case cases[] = {{"\x0c", 11}, {"\x15" "0\x0c", 0}, {"\x15" "1\x0c", 1}, {"\x15" "3\x0c", 3},
                          {"\x15-1\x0c", 21}, {"\x15-3\x0c", 19}, {"\x15" "40\x0c", 21}, {"\x15-40\x0c", 0}};
    for (Case c : cases) {
        SCOPED_TRACE(c.keys);
        Windows w;
        w.f.set_text(numbered_lines(60));
        set_dot(w.ed.cw(), w.L(30), 0);
        w.f.type("");
        ASSERT_EQ(w.run(c.keys), TRUE);
        EXPECT_EQ(w.f.row(c.row), "line30");
        EXPECT_EQ(w.f.screen().cursor_row(), c.row);
    }
}

// On a tall screen the row asked is taken as it is, past the 127 rows a
// byte could count.
TEST(WindowRecenter, ARowFarDownATallWindow) {
    for (int row : {150, 297}) {
        SCOPED_TRACE(row);
        Windows w(300);
        w.f.set_text(numbered_lines(600));
        set_dot(w.ed.cw(), w.L(400), 0);
        w.f.type("");
        ASSERT_EQ(w.run("\x15" + std::to_string(row) + "\x0c"), TRUE);
        EXPECT_EQ(w.f.row(row), "line400");
    }
}

TEST(WindowRecenter, NearTheStartShowsTheFirstLineFromTheTop) {
    Windows w;
    w.f.set_text(numbered_lines(60));
    set_dot(w.ed.cw(), w.L(3), 0);
    ASSERT_EQ(w.run("\x15-1\x0c"), TRUE);
    EXPECT_EQ(w.f.row(0), "line0");
    EXPECT_EQ(w.f.row(3), "line3");
}

// recenter, and redraw-display at an unchanged size, repaint every row.
TEST(WindowRedraw, RecenterAndSameSizeRedrawRepaintTheWholeScreen) {
    for (CommandFn fn : {recenter, redraw_display}) {
        Windows w;
        w.f.set_text("text");
        w.f.type("");
        // Goes straight to the screen, so the editor does not know of it, and a redraw of changed
        // rows alone would leave it there. The escape counts rows from 1, hence row 5 below.
        w.f.screen().feed("\x1b[6;1Hgarbage");  // the terminal lost its contents
        ASSERT_EQ(w.f.row(5), "garbage");
        ASSERT_EQ(fn(w.ed, 0, 1), TRUE);
        w.f.type("");
        EXPECT_EQ(w.f.row(5), "");
        EXPECT_EQ(w.f.row(0), "text");
        EXPECT_EQ(w.ed.cw()->rows, 22);
        EXPECT_EQ(w.f.echo_line(), "");
    }
}

TEST(WindowRedraw, NewSizeResizesTheLastWindow) {
    Windows w;
    ASSERT_EQ(w.run(kSplit), TRUE);
    // The upper window keeps its 10 rows and the last one takes the change: 20 - 2 - 11 = 7 rows.
    // With 13 terminal rows that sum is 0, so the resize is refused and the layout stays as it
    // was.
    w.ed.term.scripted_rows = 20;
    ASSERT_EQ(redraw_display(w.ed, 0, 1), TRUE);
    auto v = w.list();
    EXPECT_EQ(v[0]->rows, 10);
    EXPECT_EQ(v[1]->first_row, 11);
    EXPECT_EQ(v[1]->rows, 7);
    EXPECT_EQ(w.f.row(19), "New size 20 by 80");

    w.ed.term.scripted_rows = 13;  // the last window would have no row
    EXPECT_EQ(redraw_display(w.ed, 0, 1), FALSE);
    EXPECT_EQ(w.f.row(12), "Display unusable");  // on the echo line of the new size
    EXPECT_EQ(v[1]->first_row, 11);
    EXPECT_EQ(v[1]->rows, 7);
}

TEST(WindowPopup, SplitsALoneWindow) {
    Windows w;
    Window* cur = w.ed.cw();
    Window* popup = other_window_for_popup(w.ed);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup, cur);
    EXPECT_EQ(w.list().size(), 2u);
    // A second call finds the window made by the first and does not split again.
    EXPECT_EQ(other_window_for_popup(w.ed), popup);
    EXPECT_EQ(w.list().size(), 2u);

    // A window of 2 rows cannot be split, so callers must be ready for a null result.
    Windows tiny(4);
    EXPECT_EQ(other_window_for_popup(tiny.ed), nullptr);
}

}  // namespace
}  // namespace qe::test
