/*
 * Exercises the line primitives directly: allocation, insertion, splitting, deletion, joining and
 * freeing. The typical test sets the text, puts the dots, marks and top lines of one or two
 * windows at chosen places, runs one primitive and then checks the text, the line records and
 * where those places went. The places matter because windows hold bare pointers to lines, so an
 * operation that replaces or frees a record has to move every pointer to it. Other tests follow
 * the kill buffer through deletions, or lower the line limit to see that results too long are
 * refused with the text left as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "support/editor_fixture.h"
#include "text/line.h"
#include "text_test_util.h"

namespace qe::test {
namespace {

// Capacity of a block asked for with the header plus n bytes: at least 16
// bytes in all, rounded up to a multiple of 8.
int exact_capacity(int n) {
    // The minimum of 16 counts only while header and text together are smaller; with a header of
    // 20 bytes it has no effect.
    std::size_t block = std::max<std::size_t>(16, LINE_HEADER + static_cast<std::size_t>(n));
    // With a header of 20, n = 5 gives 25 bytes, rounded to 32, which leaves a capacity of 12.
    block = (block + 7) / 8 * 8;
    return static_cast<int>(block - LINE_HEADER);
}

// Each test gets a fresh object of this class, so limits, windows and kill text set by one test do
// not reach the next. The helpers look things up at each call, because an edit may put a new
// record in a line's place.
class LineTest : public ::testing::Test {
protected:
    // Must be declared before the reference below, since members are initialised in the order of
    // their declaration.
    EditorFixture f;
    Editor& ed = f.ed();

    Buffer* bp() { return ed.cb(); }
    Window* cur() { return ed.cw(); }
    // Counts from 0. The index just past the last line gives the buffer's header, which stands for
    // the end of the buffer; several tests rely on that.
    Line* L(int i) { return line_at(bp(), i); }
    // A second window on the current buffer, below the current one.
    Window* split() {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one. The second check makes sure that the current window
        // is the upper one, so its next window is the new one.
        EXPECT_EQ(split_window_vertically(ed, 0, 1), TRUE);
        EXPECT_EQ(cur(), ed.windows);
        return cur()->next;
    }
};

// The sizes sit on both sides of a rounding step: with a header of 20, 4 bytes just fill a block
// of 24, and 5 need one of 32. The length is already n on return, before any text is written.
TEST_F(LineTest, AllocExactRoundsHeaderAndTextToEightBytes) {
    for (int n : {0, 1, 4, 5, 12, 13, 100, 1001}) {
        Line* lp = line_alloc_exact(ed, n);
        ASSERT_NE(lp, nullptr);
        EXPECT_EQ(lp->capacity(), exact_capacity(n)) << n;
        EXPECT_EQ(lp->used(), n);
        line_release(ed, lp);
    }
    // The loop compares the allocator with the helper's formula only; these fixed numbers check
    // the formula itself.
    if (LINE_HEADER == 20) {  // 64-bit: the header leaves 4 bytes of an 24-byte block
        EXPECT_EQ(exact_capacity(0), 4);
        EXPECT_EQ(exact_capacity(5), 12);
    }
}

// The multiple is strictly above n, so a line of 16 bytes asks for 32 and has room for the next
// insertions. The request is then rounded with the header like an exact one.
TEST_F(LineTest, AllocAsksForTheNextMultipleOfSixteenAboveN) {
    struct Case {
        int n, request;
    };
    for (Case c : {Case{0, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}}) {
        Line* lp = line_alloc(ed, c.n);
        ASSERT_NE(lp, nullptr);
        EXPECT_EQ(lp->capacity(), exact_capacity(c.request)) << c.n;
        EXPECT_EQ(lp->used(), c.n);
        line_release(ed, lp);
    }
}

TEST_F(LineTest, AllocationStopsAtTheLimit) {
    // The limit is a field of the store, so a test can lower it and reach it with little text.
    ed.line_store.line_max = TEST_LINE_LIMIT;
    Line* lp = line_alloc(ed, TEST_LINE_LIMIT);
    ASSERT_NE(lp, nullptr);
    // Only the length is held to the limit; slack and rounding may take the capacity past it.
    EXPECT_GE(lp->capacity(), TEST_LINE_LIMIT);
    EXPECT_EQ(lp->used(), TEST_LINE_LIMIT);
    line_release(ed, lp);
    EXPECT_EQ(line_alloc_exact(ed, TEST_LINE_LIMIT + 1), nullptr);
    EXPECT_EQ(line_alloc(ed, TEST_LINE_LIMIT + 1), nullptr);
    EXPECT_EQ(f.echo_line(), "Line too long");
}

TEST_F(LineTest, MarkChangedFlagsEveryWindowOnTheBuffer) {
    f.set_text("abc");
    Window* other = split();
    Buffer* elsewhere = buffer_find(ed, "elsewhere", true);
    // The second split halves the current window again, so the new window comes between it and the
    // one from the first split.
    Window* third = (split(), cur()->next);  // middle window, shown below
    show_buffer(ed, elsewhere, third, 0);
    for (Window* wp = ed.windows; wp; wp = wp->next) wp->flags = 0;
    bp()->flags = 0;

    mark_changed(ed, wflag::EDIT);
    EXPECT_TRUE(bp()->changed());
    EXPECT_EQ(cur()->flags, wflag::EDIT | wflag::MODE);
    // A window other than the current one gets FULL as well, while the current window makes do
    // with the kind of change passed in.
    EXPECT_EQ(other->flags, wflag::EDIT | wflag::FULL | wflag::MODE);
    EXPECT_EQ(third->flags, 0);

    // The buffer's own flags are kept here, so the next call finds it already changed.
    cur()->flags = other->flags = 0;
    mark_changed(ed, wflag::EDIT);  // already changed: no mode line
    EXPECT_EQ(cur()->flags, wflag::EDIT);
    EXPECT_EQ(other->flags, wflag::EDIT | wflag::FULL);

    mark_mode_lines(ed, elsewhere);
    EXPECT_EQ(third->flags, wflag::MODE);
    EXPECT_EQ(cur()->flags, wflag::EDIT);
    // With null the request is not tied to one buffer: the current window is marked although it
    // does not show "elsewhere".
    mark_mode_lines(ed, nullptr);
    EXPECT_TRUE(cur()->flags & wflag::MODE);
}

// An empty buffer has only its header, so every place points there. The insertion has to move them
// all to the new line, and only the current dot goes past the text.
TEST_F(LineTest, InsertIntoEmptyBufferMakesTheFirstLine) {
    Window* other = split();
    set_mark(cur(), bp()->header, 0);
    ASSERT_EQ(other->top_line, bp()->header);

    EXPECT_EQ(linsert(ed, 3, 'x'), TRUE);
    EXPECT_EQ(f.text(), "xxx");
    Line* first = L(0);
    EXPECT_EQ(first->fwd, bp()->header);
    EXPECT_EQ(cur()->dot_line, first);
    EXPECT_EQ(cur()->dot_offset, 3);
    EXPECT_EQ(cur()->mark_line, first);
    EXPECT_EQ(cur()->mark_offset, 0);
    EXPECT_EQ(cur()->top_line, first);
    EXPECT_EQ(other->top_line, first);
    EXPECT_EQ(other->dot_line, first);
    EXPECT_EQ(other->dot_offset, 0);
    // Three bytes ask for 16, the next multiple of sixteen.
    EXPECT_EQ(first->capacity(), exact_capacity(16));  // made with slack
}

TEST_F(LineTest, TypingIntoEmptyBufferLeavesDotAfterTheText) {
    f.type("ab");
    EXPECT_EQ(f.text(), "ab");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
    EXPECT_EQ(f.row(0), "ab");
}

// The header holds no text, so 0 is the only offset that makes sense on it.
TEST_F(LineTest, InsertOnHeaderWithOffsetIsRefused) {
    f.set_text("ab");
    set_dot(cur(), bp()->header, 1);
    EXPECT_EQ(linsert(ed, 1, 'x'), FALSE);
    EXPECT_EQ(f.echo_line(), "bug: linsert");
    EXPECT_EQ(f.text(), "ab");
    EXPECT_TRUE(bp()->changed());
}

// Another window's dot and any mark at the insertion point stay before the
// text; the current dot ends after it. Both ways: in place and in a new line.
TEST_F(LineTest, InsertKeepsEveryWindowPosition) {
    Window* other = split();
    // The two lengths are meant to take the two ways. Ten more bytes make 18, and if they do not
    // fit, the new line asks for 18 / 16 * 16 + 16 = 32.
    for (int n : {2, 10}) {
        SCOPED_TRACE(n);
        f.set_text("abcdefgh\nz");
        Line* lp = L(0);
        int capacity = lp->capacity();
        set_dot(cur(), lp, 3);
        set_mark(cur(), lp, 3);
        set_dot(other, lp, 3);
        set_mark(other, lp, 5);
        other->top_line = lp;
        other->top_row_offset = 1;

        ASSERT_EQ(linsert(ed, n, '-'), TRUE);
        EXPECT_EQ(f.text(), "abc" + std::string(n, '-') + "defgh\nz");
        // Looked up again, because the old record is gone if the text moved to a new line; lp must
        // not be used after the insertion.
        Line* now = L(0);
        if (8 + n <= capacity) EXPECT_EQ(now->capacity(), capacity);  // the room was there
        else EXPECT_EQ(now->capacity(), exact_capacity((8 + n) / 16 * 16 + 16));
        EXPECT_EQ(now->fwd, L(1));
        EXPECT_EQ(now->back, bp()->header);
        EXPECT_EQ(L(1)->back, now);
        for (Window* wp : {cur(), other}) {
            EXPECT_EQ(wp->dot_line, now);
            EXPECT_EQ(wp->mark_line, now);
            EXPECT_EQ(wp->top_line, now);
            EXPECT_EQ(wp->top_row_offset, 0);
        }
        // Only places after the insertion point move, apart from the current dot: the other
        // window's mark goes from 5 to 7 or 15, while the mark and dot at 3 stay.
        EXPECT_EQ(cur()->dot_offset, 3 + n);
        EXPECT_EQ(cur()->mark_offset, 3);
        EXPECT_EQ(other->dot_offset, 3);
        EXPECT_EQ(other->mark_offset, 5 + n);
    }
}

// The line keeps its record and the empty one is linked in before it, so dots and marks on the
// line need no change. A window that had the line at its top starts at the new empty line instead.
TEST_F(LineTest, SplitAtLineStartAddsAnEmptyLineAbove) {
    f.set_text("ab\ncd");
    Window* other = split();
    set_dot(cur(), L(1), 0);
    set_mark(cur(), L(1), 1);
    other->top_line = L(1);
    other->top_row_offset = 1;
    set_dot(other, L(0), 1);
    Line* cd = L(1);

    EXPECT_EQ(split_line(ed), TRUE);
    EXPECT_EQ(f.text(), "ab\n\ncd");
    EXPECT_EQ(L(2), cd);
    EXPECT_EQ(cur()->dot_line, cd);
    EXPECT_EQ(cur()->dot_offset, 0);
    EXPECT_EQ(cur()->mark_line, cd);
    EXPECT_EQ(cur()->mark_offset, 1);
    EXPECT_EQ(other->top_line, L(1));
    EXPECT_EQ(other->top_row_offset, 0);
    EXPECT_EQ(other->dot_line, L(0));
    EXPECT_EQ(L(1)->capacity(), exact_capacity(16));
}

TEST_F(LineTest, SplitAtEndOfBufferAddsAnEmptyLastLine) {
    f.set_text("ab");
    Window* other = split();
    // With the dot on the header, the new line goes in before it and the dot stays at the end of
    // the buffer.
    set_dot(cur(), bp()->header, 0);
    other->top_line = bp()->header;
    EXPECT_EQ(split_line(ed), TRUE);
    EXPECT_EQ(f.text(), "ab\n");
    EXPECT_EQ(cur()->dot_line, bp()->header);
    EXPECT_EQ(other->top_line, L(1));
}

// The first record is cut short in place and the rest is copied to a new one. A place at or after
// the break loses the break's offset, so the mark at 4 goes to 4 - 2 = 2 on the second line.
TEST_F(LineTest, SplitInsideLineMovesPositionsAtOrAfterTheBreak) {
    f.set_text("abcdef");
    Window* other = split();
    Line* first = L(0);
    int capacity = first->capacity();
    set_dot(cur(), first, 2);
    set_mark(cur(), first, 4);
    set_dot(other, first, 2);
    set_mark(other, first, 1);

    EXPECT_EQ(split_line(ed), TRUE);
    EXPECT_EQ(f.text(), "ab\ncdef");
    EXPECT_EQ(L(0), first);
    EXPECT_EQ(first->capacity(), capacity);
    Line* second = L(1);
    EXPECT_EQ(second->capacity(), exact_capacity(16));
    // The int{} gives both pairs the same type, whatever integer type the field has.
    EXPECT_EQ(std::make_pair(cur()->dot_line, int{cur()->dot_offset}), std::make_pair(second, 0));
    EXPECT_EQ(std::make_pair(cur()->mark_line, int{cur()->mark_offset}), std::make_pair(second, 2));
    EXPECT_EQ(std::make_pair(other->dot_line, int{other->dot_offset}), std::make_pair(second, 0));
    EXPECT_EQ(std::make_pair(other->mark_line, int{other->mark_offset}), std::make_pair(first, 1));
    EXPECT_EQ(other->top_line, first);
}

TEST_F(LineTest, DeleteInsideLinePullsLaterPositionsBack) {
    f.set_text("abcdefgh");
    Window* other = split();
    set_dot(cur(), L(0), 2);
    set_mark(cur(), L(0), 1);
    set_dot(other, L(0), 6);
    set_mark(other, L(0), 3);

    EXPECT_EQ(ldelete(ed, 3, 0), TRUE);
    EXPECT_EQ(f.text(), "abfgh");
    EXPECT_EQ(cur()->dot_offset, 2);
    EXPECT_EQ(cur()->mark_offset, 1);
    // Bytes 2 to 4 go, so the dot at 6 drops by 3, and the mark before the deletion point stays.
    EXPECT_EQ(other->dot_offset, 3);
    EXPECT_EQ(other->mark_offset, 2);  // inside the deleted text: to the deletion point
}

TEST_F(LineTest, DeleteAcrossLineEndJoinsTheLines) {
    f.set_text("ab\ncd\ne");
    Window* other = split();
    set_dot(cur(), L(0), 1);
    set_dot(other, L(1), 1);
    set_mark(other, L(1), 2);
    other->top_line = L(1);
    other->top_row_offset = 1;

    // Takes "b", the line end and "c". Places on the second line lose the one byte deleted there
    // and gain the one kept before the dot: 2 becomes 2 - 1 + 1 = 2.
    EXPECT_EQ(ldelete(ed, 3, 0), TRUE);
    EXPECT_EQ(f.text(), "ad\ne");
    for (Window* wp : {cur(), other}) EXPECT_EQ(wp->dot_line, L(0));
    EXPECT_EQ(cur()->dot_offset, 1);
    EXPECT_EQ(other->dot_offset, 1);
    EXPECT_EQ(other->mark_line, L(0));
    EXPECT_EQ(other->mark_offset, 2);
    EXPECT_EQ(other->top_line, L(0));
    EXPECT_EQ(other->top_row_offset, 0);
}

TEST_F(LineTest, DeletePastTheEndDeletesWhatThereIsAndFails) {
    struct Case {
        const char* text;
        int line, offset;
        long n;
        const char* after;
    };
    // The last line has no line end to delete, so the first two cases have nothing to take. The
    // third takes the four bytes there are, "bc", the line end and "d", and still reports failure.
    for (Case c : {Case{"abc", 0, 3, 1, "abc"}, {"abc", 1, 0, 1, "abc"}, {"abc\nd", 0, 1, 10, "a"}}) {
        SCOPED_TRACE(c.text);
        f.set_text(c.text);
        set_dot(cur(), L(c.line), c.offset);
        EXPECT_EQ(ldelete(ed, c.n, 0), FALSE);
        EXPECT_EQ(f.text(), c.after);
    }
}

TEST_F(LineTest, DeleteNeverEndsInsideATwoByteCharacter) {
    struct Case {
        const char* text;
        int offset;
        long n;
        const char* after;
    };
    // A count that ends after a first byte is raised by one: 3 bytes from the start of two pairs
    // take all 4. The literals are broken before "b" and "c" because these are hex digits and
    // would be read as part of the escape.
    const Case cases[] = {
        {"a\xA4\xA2" "b", 1, 1, "ab"},
        {"a\xA4\xA2\xA4\xA4" "b", 0, 2, "\xA4\xA4" "b"},
        {"\xA4\xA2\xA4\xA4", 0, 3, ""},
        {"\xA4\xA2\xA4\xA4" "c", 2, 1, "\xA4\xA2" "c"},
        {"\xA4\xA2\nz", 0, 1, "\nz"},
        {"a\xA4\nz", 1, 1, "a\nz"},  // a lone first byte at the line end: the newline stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.set_text(c.text);
        set_dot(cur(), L(0), c.offset);
        EXPECT_EQ(ldelete(ed, c.n, 0), TRUE);
        EXPECT_EQ(f.text(), c.after);
    }
}

TEST_F(LineTest, FirstDeletionIntoEmptyKillBufferAppendsWhateverTheDirection) {
    for (int direction : {0, 2}) {
        SCOPED_TRACE(direction);
        // Each pass needs an empty kill buffer; the text left by the first would make the second
        // prepend at once.
        kill_clear(ed);
        f.set_text("abcd");
        ASSERT_EQ(ldelete(ed, 2, direction), TRUE);
        // Even direction 0, which otherwise saves nothing, puts its text into an empty kill
        // buffer.
        EXPECT_EQ(kill_text(ed), "ab");
        EXPECT_EQ(ed.kill.start, KILL_APPEND_ROOM);  // grown for appending
        ASSERT_EQ(ldelete(ed, 1, direction), TRUE);  // the buffer is no longer empty
        EXPECT_EQ(kill_text(ed), direction == 0 ? "ab" : "cab");
    }
}

TEST_F(LineTest, DeletionFeedsTheKillBufferInTheDirectionAsked) {
    f.set_text("abc\ndef");
    // Keeps the kill buffer from being empty, so that direction 0 below really drops the "a".
    ASSERT_EQ(kinsert(ed, 'K', 1), TRUE);
    ASSERT_EQ(ldelete(ed, 1, 0), TRUE);
    EXPECT_EQ(kill_text(ed), "K");
    ASSERT_EQ(ldelete(ed, 1, 1), TRUE);
    EXPECT_EQ(kill_text(ed), "Kb");
    ASSERT_EQ(ldelete(ed, 2, 1), TRUE);
    EXPECT_EQ(kill_text(ed), "Kbc\n");
    ASSERT_EQ(ldelete(ed, 1, 2), TRUE);
    EXPECT_EQ(kill_text(ed), "dKbc\n");
    EXPECT_EQ(f.text(), "ef");
}

// A backward kill moves the dot back and deletes forward with direction 2:
// the deleted text goes in front of the kill buffer in its own order.
TEST_F(LineTest, KillingBackwardAcrossLineEndsKeepsTheTextInOrder) {
    struct Case {
        const char* kill_before;  // empty: the kill buffer starts empty
        int line, offset;
        long n;
        const char* killed;
    };
    // In the last case seven bytes from "b" on cover three lines. Putting each line's piece in
    // front in turn would reverse them, so the order of the pieces is what is checked.
    const Case cases[] = {
        {"", 0, 2, 2, "\nc"},
        {"Z", 0, 2, 2, "\ncZ"},
        {"Z", 0, 2, 1, "\nZ"},
        {"Z", 0, 1, 7, "b\ncd\nefZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killed);
        kill_clear(ed);
        for (const char* k = c.kill_before; *k; ++k) ASSERT_EQ(kinsert(ed, *k, 1), TRUE);
        f.set_text("ab\ncd\nefg");
        set_dot(cur(), L(c.line), c.offset);
        ASSERT_EQ(ldelete(ed, c.n, 2), TRUE);
        EXPECT_EQ(kill_text(ed), c.killed);
    }
}

TEST_F(LineTest, BackwardKillKeepsOrderWhenTheFrontRoomRunsOut) {
    // The kill buffer is grown for prepending in the middle of one deletion.
    std::string first(3000, 'a');
    std::string second(8000, 'b');
    f.set_text(first + "\n" + second + "\nc");
    ASSERT_EQ(kinsert(ed, 'Z', 1), TRUE);
    ASSERT_EQ(ed.kill.start, KILL_APPEND_ROOM);
    // 11002 bytes go in front of the "Z", far more than the room kept there by the appending
    // growth, so the storage has to grow on the way.
    ASSERT_EQ(ldelete(ed, 3000 + 1 + 8000 + 1, 2), TRUE);
    std::string killed = kill_text(ed);
    EXPECT_EQ(killed.size(), first.size() + second.size() + 3);
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of bytes.
    EXPECT_TRUE(killed == first + "\n" + second + "\nZ");
    EXPECT_EQ(f.text(), "c");
}

// Another window whose top line is a wrapped line with rows hidden above it:
// when the line gets shorter than that, the window shows it from its start.
TEST_F(LineTest, ShorterTopLineOfAnotherWindowKeepsAValidRowOffset) {
    struct Case {
        bool split;
        long deleted;
        int offset_after;
        const char* first_row;  // the other window's first row afterwards
    };
    // A wrapped row shows 79 bytes, so two hidden rows leave 200 - 158 = 42. After deleting 10
    // bytes 32 are left in the third row and the offset holds; with 5 or 10 bytes in the whole
    // line there is no third row, and it goes back to 0.
    const Case cases[] = {{true, 0, 0, "aaaaa"}, {false, 190, 0, "aaaaaaaaaa"}, {false, 10, 2, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}};
    Window* other = split();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_row);
        f.set_text("x\n" + std::string(200, 'a') + "\nnext\nmore");
        other->top_line = L(1);
        other->top_row_offset = 2;  // 200 bytes take 3 rows of 80 columns
        set_dot(other, L(3), 0);
        // The window's fields were set by hand, so a full redraw has to be asked for.
        other->flags |= wflag::FULL;
        // No keys are sent; the call is there to bring the screen up to date before its rows are
        // read.
        f.type("");
        ASSERT_EQ(f.row(11), std::string(42, 'a'));
        set_dot(cur(), L(1), 5);
        ASSERT_EQ(c.split ? split_line(ed) : ldelete(ed, c.deleted, 0), TRUE);
        EXPECT_EQ(other->top_line, L(1));
        EXPECT_EQ(other->top_row_offset, c.offset_after);
        f.type("");
        EXPECT_EQ(f.row(11), c.first_row);
        EXPECT_EQ(f.echo_line(), "");
    }
}

TEST_F(LineTest, JoinAppendsInPlaceWhenTheFirstLineHasRoom) {
    f.set_text("ab\ncd");
    Window* other = split();
    Line* first = L(0);
    // Makes sure the test takes the in-place way, as the next test makes sure of the other.
    ASSERT_GE(first->capacity() - first->used(), 2);
    set_dot(cur(), first, 1);
    set_mark(cur(), first, 2);
    set_dot(other, L(1), 1);
    set_mark(other, L(1), 0);
    other->top_line = L(1);
    other->top_row_offset = 1;

    // Places on the second line move on by the first line's length: 1 becomes 2 + 1 = 3.
    EXPECT_EQ(join_lines(ed), TRUE);
    EXPECT_EQ(f.text(), "abcd");
    EXPECT_EQ(L(0), first);
    EXPECT_EQ(first->fwd, bp()->header);
    EXPECT_EQ(bp()->header->back, first);
    EXPECT_EQ(cur()->dot_offset, 1);
    EXPECT_EQ(cur()->mark_offset, 2);
    EXPECT_EQ(other->dot_line, first);
    EXPECT_EQ(other->dot_offset, 3);
    EXPECT_EQ(other->mark_line, first);
    EXPECT_EQ(other->mark_offset, 2);
    EXPECT_EQ(other->top_line, first);
    EXPECT_EQ(other->top_row_offset, 0);
}

TEST_F(LineTest, JoinWithoutRoomBuildsALineWithoutSlack) {
    f.set_text("abcd\nef\ng");
    Window* other = split();
    ASSERT_LT(L(0)->capacity() - L(0)->used(), 2);
    set_dot(cur(), L(0), 2);
    set_mark(cur(), L(1), 1);
    cur()->top_line = L(1);
    cur()->top_row_offset = 1;
    other->top_line = L(0);
    set_dot(other, L(1), 0);
    set_mark(other, L(0), 4);

    EXPECT_EQ(join_lines(ed), TRUE);
    EXPECT_EQ(f.text(), "abcdef\ng");
    Line* joined = L(0);
    EXPECT_EQ(joined->used(), 6);
    // Asks for exactly 6 bytes, not for the 16 that an insertion would.
    EXPECT_EQ(joined->capacity(), exact_capacity(6));
    EXPECT_EQ(joined->back, bp()->header);
    EXPECT_EQ(joined->fwd, L(1));
    EXPECT_EQ(L(1)->back, joined);
    // Both old records are replaced, so places on either line must end up on the joined one.
    for (Window* wp : {cur(), other}) {
        EXPECT_EQ(wp->dot_line, joined);
        EXPECT_EQ(wp->mark_line, joined);
        EXPECT_EQ(wp->top_line, joined);
        EXPECT_EQ(wp->top_row_offset, 0);
    }
    EXPECT_EQ(cur()->dot_offset, 2);
    EXPECT_EQ(cur()->mark_offset, 5);
    EXPECT_EQ(other->dot_offset, 4);
    EXPECT_EQ(other->mark_offset, 4);
}

// Having no line to join counts as success, so a caller cannot tell from the status whether a join
// took place.
TEST_F(LineTest, JoinOnTheLastLineChangesNothing) {
    f.set_text("ab");
    set_dot(cur(), L(0), 1);
    EXPECT_EQ(join_lines(ed), TRUE);
    EXPECT_EQ(f.text(), "ab");
}

TEST_F(LineTest, FreeMovesPositionsToTheNextLine) {
    f.set_text("a\nbb\nc");
    Window* other = split();
    set_dot(cur(), L(1), 1);
    set_mark(cur(), L(2), 1);
    other->top_line = L(1);
    other->top_row_offset = 1;
    set_mark(other, L(1), 2);

    // A buffer that no window shows keeps its positions in its saved dot and mark.
    Buffer* hidden = buffer_find(ed, "hidden", true);
    ASSERT_EQ(buffer_append_line(ed, hidden, "x"), TRUE);
    ASSERT_EQ(buffer_append_line(ed, hidden, "yy"), TRUE);
    hidden->saved_dot = line_at(hidden, 0);
    hidden->saved_dot_offset = 1;
    hidden->saved_mark = line_at(hidden, 0);
    hidden->saved_mark_offset = 1;

    line_free(ed, L(1));
    EXPECT_EQ(f.text(), "a\nc");
    EXPECT_EQ(std::make_pair(cur()->dot_line, int{cur()->dot_offset}), std::make_pair(L(1), 0));
    // This mark was on the line after the freed one: it keeps its offset, and only the line's
    // number has changed.
    EXPECT_EQ(std::make_pair(cur()->mark_line, int{cur()->mark_offset}), std::make_pair(L(1), 1));
    EXPECT_EQ(std::make_pair(other->top_line, int{other->top_row_offset}), std::make_pair(L(1), 0));
    EXPECT_EQ(std::make_pair(other->mark_line, int{other->mark_offset}), std::make_pair(L(1), 0));

    line_free(ed, L(1));  // the last line: positions go to the end of the buffer
    EXPECT_EQ(f.text(), "a");
    EXPECT_EQ(cur()->dot_line, bp()->header);
    EXPECT_EQ(cur()->mark_line, bp()->header);

    // The line belongs to a buffer that is not the current one, so its saved places have to be
    // found without any window.
    line_free(ed, line_at(hidden, 0));
    EXPECT_EQ(buffer_text(hidden), "yy");
    EXPECT_EQ(std::make_pair(hidden->saved_dot, int{hidden->saved_dot_offset}), std::make_pair(line_at(hidden, 0), 0));
    EXPECT_EQ(std::make_pair(hidden->saved_mark, int{hidden->saved_mark_offset}), std::make_pair(line_at(hidden, 0), 0));
}

// Results longer than a line holds are refused, and the text stays as it was.
TEST_F(LineTest, LinesPastTheLimitAreRefused) {
    ed.line_store.line_max = TEST_LINE_LIMIT;
    // Leaves room for exactly 7 bytes: inserting 8 passes the limit by one and is refused,
    // inserting 7 reaches it.
    std::string big(TEST_LINE_LIMIT - 7, 'x');
    f.set_text(big + "\n" + std::string(20000, 'y') + "\n" + std::string(20001, 'z'));
    set_dot(cur(), L(0), 100);
    EXPECT_EQ(linsert(ed, 8, 'i'), FALSE);
    EXPECT_EQ(f.echo_line(), "Line too long");
    EXPECT_EQ(L(0)->used(), TEST_LINE_LIMIT - 7);
    EXPECT_EQ(linsert(ed, 7, 'i'), TRUE);
    EXPECT_EQ(L(0)->used(), TEST_LINE_LIMIT);
    EXPECT_EQ(line_text(L(0)), std::string(100, 'x') + "iiiiiii" + std::string(TEST_LINE_LIMIT - 107, 'x'));

    // Joining 20000 + 20001 bytes, directly and by deleting the line end.
    set_dot(cur(), L(1), 20000);
    EXPECT_EQ(join_lines(ed), FALSE);
    kill_clear(ed);
    ASSERT_EQ(kinsert(ed, 'K', 1), TRUE);
    EXPECT_EQ(ldelete(ed, 1, 1), FALSE);
    EXPECT_EQ(kill_text(ed), "K");  // the line end was not deleted, so it was not killed
    EXPECT_EQ(L(1)->used(), 20000);
    EXPECT_EQ(L(2)->used(), 20001);
    EXPECT_EQ(L(3), bp()->header);

    // A new last line of more than the limit.
    set_dot(cur(), bp()->header, 0);
    EXPECT_EQ(linsert(ed, TEST_LINE_LIMIT + 1, 'n'), FALSE);
    // The refusal comes before a line is linked in, so the header still follows the third line.
    EXPECT_EQ(L(3), bp()->header);
}

// The two lengths add up to exactly the limit, which is still allowed; only more than that is
// refused.
TEST_F(LineTest, JoinUpToTheLimitSucceeds) {
    ed.line_store.line_max = TEST_LINE_LIMIT;
    f.set_text(std::string(32000, 'a') + "\n" + std::string(TEST_LINE_LIMIT - 32000, 'b'));
    set_dot(cur(), L(0), 32000);
    EXPECT_EQ(ldelete(ed, 1, 0), TRUE);
    EXPECT_EQ(L(0)->used(), TEST_LINE_LIMIT);
    EXPECT_EQ(L(0)->fwd, bp()->header);
    EXPECT_EQ(line_text(L(0)), std::string(32000, 'a') + std::string(TEST_LINE_LIMIT - 32000, 'b'));
}

}  // namespace
}  // namespace qe::test
