// The rules by which positions follow a change, one table for every line
// primitive: a position before, at and after the change, as the current
// window's mark, another window's dot and mark on the same buffer, and that
// window's top line; the current window's dot is where the change is made.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>

#include "commands/window_commands.h"
#include "display/display.h"
#include "support/editor_fixture.h"
#include "text/line.h"
#include "text/undo_history.h"
#include "text/windows.h"
#include "text_test_util.h"

namespace qe::test {
namespace {

using Place = std::pair<int, int>;  // line number from 0, byte offset

int number_of(const Buffer* bp, const Line* lp) {
    int n = 0;
    for (const Line* p = bp->header->fwd; p != lp; p = p->fwd) {
        if (p == bp->header) return -1;
        ++n;
    }
    return n;
}

int insert(Editor& ed, const std::string& text) {
    return insert_text(ed, reinterpret_cast<const unsigned char*>(text.data()), static_cast<long>(text.size()));
}

// Joining the dot's line and the next, where the first has room for both
// (or not: then a new line takes their place); FALSE when it is not so.
int join_where(Editor& ed, bool room) {
    const Line* lp = ed.cw()->dot_line;
    if ((lp->capacity() - lp->used() >= lp->fwd->used()) != room) return FALSE;
    return join_lines(ed);
}
int join_in_place(Editor& ed) { return join_where(ed, true); }
int join_anew(Editor& ed) { return join_where(ed, false); }

struct Case {
    const char* what;
    const char* text;
    Place dot;        // where the change is made
    std::function<int(Editor&)> change;
    const char* after;
    Place dot_after;  // the current window's dot
    Place at;         // another position before the change...
    Place at_after;   // ...and after it
    int top_after;    // a top line on at's line
};

const Case cases[] = {
    // Typing: only the dot that typed moves past the text.
    {"insert before", "abc\ndef", {1, 1}, [](Editor& ed) { return linsert(ed, 2, 'x'); }, "abc\ndxxef", {1, 3}, {1, 0}, {1, 0}, 1},
    {"insert at", "abc\ndef", {1, 1}, [](Editor& ed) { return linsert(ed, 2, 'x'); }, "abc\ndxxef", {1, 3}, {1, 1}, {1, 1}, 1},
    {"insert after", "abc\ndef", {1, 1}, [](Editor& ed) { return linsert(ed, 2, 'x'); }, "abc\ndxxef", {1, 3}, {1, 2}, {1, 4}, 1},
    {"insert other line", "abc\ndef", {1, 1}, [](Editor& ed) { return linsert(ed, 2, 'x'); }, "abc\ndxxef", {1, 3}, {0, 2}, {0, 2}, 0},
    {"insert at the end", "abc", {1, 0}, [](Editor& ed) { return linsert(ed, 2, 'x'); }, "abc\nxx", {1, 2}, {1, 0}, {1, 0}, 1},
    // Text with line breaks.
    {"text at", "abc\ndef", {1, 1}, [](Editor& ed) { return insert(ed, "X\nY"); }, "abc\ndX\nYef", {2, 1}, {1, 1}, {1, 1}, 1},
    {"text after", "abc\ndef", {1, 1}, [](Editor& ed) { return insert(ed, "X\nY"); }, "abc\ndX\nYef", {2, 1}, {1, 2}, {2, 2}, 1},
    {"text before", "abc\ndef", {1, 1}, [](Editor& ed) { return insert(ed, "X\nY"); }, "abc\ndX\nYef", {2, 1}, {1, 0}, {1, 0}, 1},
    {"breaks first, at", "abc\ndef", {1, 1}, [](Editor& ed) { return insert(ed, "\n\nY"); }, "abc\nd\n\nYef", {3, 1}, {1, 1}, {3, 0}, 1},
    {"breaks only, at", "abc\ndef", {1, 1}, [](Editor& ed) { return insert(ed, "\n\n"); }, "abc\nd\n\nef", {3, 0}, {1, 1}, {3, 0}, 1},
    {"text at the end", "abc", {1, 0}, [](Editor& ed) { return insert(ed, "X\nY"); }, "abc\nX\nY", {2, 1}, {1, 0}, {1, 0}, 1},
    // A line break: every position at or after it goes to the new line.
    {"split at", "abc\ndef", {1, 1}, split_line, "abc\nd\nef", {2, 0}, {1, 1}, {2, 0}, 1},
    {"split after", "abc\ndef", {1, 1}, split_line, "abc\nd\nef", {2, 0}, {1, 3}, {2, 2}, 1},
    {"split before", "abc\ndef", {1, 1}, split_line, "abc\nd\nef", {2, 0}, {1, 0}, {1, 0}, 1},
    {"split at the start", "abc\ndef", {1, 0}, split_line, "abc\n\ndef", {2, 0}, {1, 0}, {2, 0}, 1},
    {"split at the start, after", "abc\ndef", {1, 0}, split_line, "abc\n\ndef", {2, 0}, {1, 2}, {2, 2}, 1},
    // Joining: the joined line's positions go past the text before them.
    {"join, the lower line", "ab\ncd", {0, 2}, join_in_place, "abcd", {0, 2}, {1, 1}, {0, 3}, 0},
    {"join, the upper line", "ab\ncd", {0, 2}, join_in_place, "abcd", {0, 2}, {0, 1}, {0, 1}, 0},
    {"join into a new line, the lower", "abcd\nef", {0, 4}, join_anew, "abcdef", {0, 4}, {1, 1}, {0, 5}, 0},
    {"join into a new line, the upper", "abcd\nef", {0, 4}, join_anew, "abcdef", {0, 4}, {0, 4}, {0, 4}, 0},
    // Deleting: positions inside go to where the deletion began.
    {"delete at", "abc\ndef", {1, 1}, [](Editor& ed) { return ldelete(ed, 1, 0); }, "abc\ndf", {1, 1}, {1, 1}, {1, 1}, 1},
    {"delete inside", "abc\ndefg", {1, 1}, [](Editor& ed) { return ldelete(ed, 2, 0); }, "abc\ndg", {1, 1}, {1, 2}, {1, 1}, 1},
    {"delete after", "abc\ndefg", {1, 1}, [](Editor& ed) { return ldelete(ed, 2, 0); }, "abc\ndg", {1, 1}, {1, 4}, {1, 2}, 1},
    {"delete across lines, end", "abc\ndef\nghi", {1, 2}, [](Editor& ed) { return ldelete(ed, 3, 0); }, "abc\ndehi", {1, 2}, {1, 3}, {1, 2}, 1},
    {"delete across lines, inside", "abc\ndef\nghi", {1, 2}, [](Editor& ed) { return ldelete(ed, 3, 0); }, "abc\ndehi", {1, 2}, {2, 1}, {1, 2}, 1},
    {"delete across lines, after", "abc\ndef\nghi", {1, 2}, [](Editor& ed) { return ldelete(ed, 3, 0); }, "abc\ndehi", {1, 2}, {2, 2}, {1, 3}, 1},
    // A freed line gives its positions to the start of the next.
    {"free", "abc\ndef\nghi", {1, 2}, [](Editor& ed) { line_free(ed, ed.cw()->dot_line); return TRUE; }, "abc\nghi", {1, 0}, {1, 1}, {1, 0}, 1},
    // An undo: the positions on the lines it replaced, within their lengths.
    {"undo", "abc\ndef", {1, 1},
     [](Editor& ed) -> int {
         undo_command_start(ed);
         if (insert(ed, "XYZW\nV") != TRUE) return FALSE;
         undo_command_end(ed, false);
         undo_command_start(ed);
         return undo_steps(ed, 1, false);
     },
     "abc\ndef", {1, 1}, {1, 2}, {1, 2}, 1},
};

TEST(Positions, FollowEveryChangeInEveryWindow) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFixture f;
        Editor& ed = f.ed();
        f.set_text(c.text);
        ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);
        Window* cur = ed.cw();
        Window* other = cur->next;
        ASSERT_EQ(other->buffer, cur->buffer);
        Buffer* bp = ed.cb();
        set_dot(cur, line_at(bp, c.dot.first), c.dot.second);
        set_mark(cur, line_at(bp, c.at.first), c.at.second);
        set_dot(other, line_at(bp, c.at.first), c.at.second);
        set_mark(other, line_at(bp, c.at.first), c.at.second);
        other->top_line = line_at(bp, c.at.first);

        ASSERT_EQ(c.change(ed), TRUE);
        EXPECT_EQ(f.text(), c.after);
        auto place = [&](const Line* lp, int offset) { return Place{number_of(bp, lp), offset}; };
        EXPECT_EQ(place(cur->dot_line, cur->dot_offset), c.dot_after);
        EXPECT_EQ(place(cur->mark_line, cur->mark_offset), c.at_after) << "the current window's mark";
        EXPECT_EQ(place(other->dot_line, other->dot_offset), c.at_after) << "the other window's dot";
        EXPECT_EQ(place(other->mark_line, other->mark_offset), c.at_after) << "the other window's mark";
        EXPECT_EQ(number_of(bp, other->top_line), c.top_after) << "the other window's top line";
    }
}

// A long top line that loses bytes is measured as it is now, not by the
// layout marks of its old bytes: 4000 tabs (400 rows of 80 columns) go from
// between two runs of letters, and a window that hid 500 rows of it above
// its first row shows it from its start, the line having fewer rows left.
TEST(Positions, AShorterLongTopLineIsMeasuredByItsNewBytes) {
    EditorFixture f;
    Editor& ed = f.ed();
    f.set_text(std::string(4096, 'a') + std::string(4000, '\t') + std::string(32000, 'a'));
    ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);
    Window* other = ed.cw()->next;
    Line* lp = ed.cb()->header->fwd;
    ASSERT_GT(line_rows_upto(ed, lp, INT_MAX), 800);  // walks the line and leaves marks along it
    other->top_line = lp;
    other->top_row_offset = 500;
    set_dot(ed.cw(), lp, 4096);

    ASSERT_EQ(ldelete(ed, 4000, 0), TRUE);
    ASSERT_LE(line_screen_rows(lp, 80), 500);
    EXPECT_EQ(other->top_line, lp);
    EXPECT_EQ(other->top_row_offset, 0);
}

}  // namespace
}  // namespace qe::test
