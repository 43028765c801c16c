#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "buffer_fixture.h"
#include "commands/window_commands.h"
#include "core/buffers.h"
#include "core/commands.h"
#include "core/window_layout.h"
#include "japanese/kanji.h"
#include "text_test_util.h"

namespace qe::test {
namespace {

std::string numbered_text() {
    std::string s;
    for (int i = 0; i < 40; ++i) s += (i ? "\nline" : "line") + std::to_string(i);
    return s;
}

TEST_F(BufferTest, FindCreatesOnlyWhenAsked) {
    EXPECT_EQ(buffer_find(ed, "new", false), nullptr);
    ed.core.default_flags = bflag::OVERWRITE | bflag::AUTOFILL;
    ed.core.default_top_mode = 1;
    ed.core.default_modes[1] = mode_row(ed, MapId::Fill);
    ed.kanji.default_fileio_code = KANJI_SJIS;

    Buffer* bp = buffer_find(ed, "new", true);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(ed.buffers, bp);
    EXPECT_EQ(bp->name, "new");
    EXPECT_EQ(bp->header->fwd, bp->header);
    EXPECT_EQ(bp->header->back, bp->header);
    EXPECT_EQ(bp->header->used(), 0);
    EXPECT_EQ(bp->saved_dot, bp->header);
    EXPECT_EQ(bp->saved_dot_offset, 0);
    EXPECT_EQ(bp->saved_mark, nullptr);
    EXPECT_EQ(bp->alternate, nullptr);
    EXPECT_EQ(bp->window_count, 0);
    EXPECT_EQ(bp->flags, bflag::OVERWRITE | bflag::AUTOFILL);
    EXPECT_EQ(bp->top_mode, 1);
    EXPECT_EQ(bp->modes[0], mode_row(ed, MapId::Fundamental));
    EXPECT_EQ(bp->modes[1], mode_row(ed, MapId::Fill));
    EXPECT_EQ(bp->modes[2], nullptr);
    EXPECT_EQ(bp->kanji_code, KANJI_SJIS);
    EXPECT_STREQ(bp->file_name, "");

    EXPECT_EQ(buffer_find(ed, "new", true), bp);
    EXPECT_EQ(buffer_find(ed, "*scratch*", false), bp->next);
    EXPECT_EQ(bp->next->next, nullptr);
}

TEST_F(BufferTest, AppendLineAddsAnExactLineAtTheEnd) {
    Buffer* bp = make("list", {"one", "two"});
    EXPECT_EQ(buffer_text(bp), "one\ntwo");
    EXPECT_EQ(line_at(bp, 1)->fwd, bp->header);
    EXPECT_LT(line_at(bp, 1)->capacity() - line_at(bp, 1)->used(), 8);
    EXPECT_FALSE(bp->changed());

    ed.line_store.line_max = TEST_LINE_LIMIT;
    std::string big(TEST_LINE_LIMIT + 1, 'x');
    EXPECT_EQ(buffer_append_line(ed, bp, big.c_str()), FALSE);
    EXPECT_EQ(buffer_text(bp), "one\ntwo");
}

// A listing is made again from nothing whatever was done to it: emptying it
// asks no question, even when it was edited, and keeps no saved positions.
TEST_F(BufferTest, ListingBufferEmptiesWithoutAsking) {
    Buffer* bp = make("*list*", {"old", "lines"});
    bp->flags |= bflag::CHANGED;
    bp->saved_dot = line_at(bp, 1);
    bp->saved_dot_offset = 2;
    EXPECT_EQ(listing_buffer(ed, "*list*"), bp);
    EXPECT_EQ(buffer_text(bp), "");
    EXPECT_FALSE(bp->changed());
    EXPECT_EQ(bp->saved_dot, bp->header);
    EXPECT_EQ(bp->saved_dot_offset, 0);
    EXPECT_EQ(f.echo_line(), "");

    Buffer* fresh = listing_buffer(ed, "*other*");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(buffer_find(ed, "*other*", false), fresh);
}

TEST_F(BufferTest, ShowBufferSavesAndRestoresPositions) {
    Window* wp = ed.cw();
    Buffer* scratch = ed.cb();
    f.set_text("s1\ns2");
    set_dot(wp, line_at(scratch, 1), 2);
    set_mark(wp, line_at(scratch, 0), 1);
    Buffer* other = make("other", {"o1", "o2"});
    other->saved_dot = line_at(other, 1);
    other->saved_dot_offset = 1;
    wp->flags = 0;

    EXPECT_EQ(show_buffer(ed, other, wp, wflag::REFRAME), TRUE);
    EXPECT_EQ(wp->buffer, other);
    EXPECT_EQ(other->alternate, scratch);
    EXPECT_EQ(other->window_count, 1);
    EXPECT_EQ(scratch->window_count, 0);
    EXPECT_EQ(scratch->saved_dot, line_at(scratch, 1));
    EXPECT_EQ(scratch->saved_dot_offset, 2);
    EXPECT_EQ(scratch->saved_mark, line_at(scratch, 0));
    EXPECT_EQ(scratch->saved_mark_offset, 1);
    EXPECT_EQ(wp->dot_line, line_at(other, 1));
    EXPECT_EQ(wp->dot_offset, 1);
    EXPECT_EQ(wp->mark_line, nullptr);
    EXPECT_EQ(wp->flags, wflag::REFRAME | wflag::MODE);
    EXPECT_EQ(wp->top_line, wp->dot_line);  // the display chooses the top line
    EXPECT_EQ(wp->top_row_offset, 0);

    // Showing the buffer a window already shows only adds the flags.
    wp->flags = 0;
    EXPECT_EQ(show_buffer(ed, other, wp, wflag::FULL), TRUE);
    EXPECT_EQ(wp->flags, wflag::FULL);
    EXPECT_EQ(other->window_count, 1);
    EXPECT_EQ(other->alternate, scratch);

    // And back: the saved positions return.
    EXPECT_EQ(show_buffer(ed, scratch, wp, 0), TRUE);
    EXPECT_EQ(scratch->alternate, other);
    EXPECT_EQ(wp->dot_line, line_at(scratch, 1));
    EXPECT_EQ(wp->dot_offset, 2);
    EXPECT_EQ(wp->mark_line, line_at(scratch, 0));
    EXPECT_EQ(other->saved_dot, line_at(other, 1));
}

// A window that changes buffers keeps no line of its old buffer: commands
// that run before the next redraw (a keyboard macro, typed-ahead keys) may
// walk from its top line or free the old buffer.
TEST_F(BufferTest, ShownBufferIsFramedFromItsOwnLines) {
    f.set_text(numbered_text());
    Buffer* other = make("other", {"o1", "o2", "o3"});
    other->saved_dot = line_at(other, 1);
    EXPECT_EQ(show_buffer(ed, other, ed.cw(), 0), TRUE);
    ed.current_buffer = other;
    EXPECT_EQ(ed.cw()->top_line, line_at(other, 1));
    ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);  // measures from the top line
    f.type("");
    EXPECT_EQ(f.row(0), "o1");   // reframed: the dot line as near the middle as it goes
    EXPECT_EQ(f.row(11), "o2");  // the new window starts at the top line it was given
}

TEST_F(BufferTest, FreeingTheOldBufferBeforeARedrawIsSafe) {
    Buffer* scratch = ed.cb();
    f.set_text(numbered_text());
    Buffer* list = make("*list*", {"l1", "l2"});
    Window* popup = popup_buffer(ed, list);
    ASSERT_NE(popup, nullptr);
    // As killing "*scratch*" does: show another buffer, empty it, free it.
    Buffer* other = make("other", {"o1"});
    show_buffer(ed, other, ed.cw(), wflag::FULL);
    ed.current_buffer = other;
    ASSERT_EQ(buffer_clear(ed, scratch), TRUE);
    ASSERT_EQ(ed.buffers->next->next, scratch);
    ed.buffers->next->next = nullptr;
    buffer_free(ed, scratch);

    f.type("");
    EXPECT_EQ(f.row(popup->first_row), "l1");
    EXPECT_EQ(f.row(0), "o1");
}

TEST_F(BufferTest, ASecondWindowStartsAtTheFirstWindowsDotAndMark) {
    f.set_text("a\nbb\nccc");
    ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);
    auto v = windows();
    Buffer* other = make("other", {"x"});
    show_buffer(ed, other, v[1], 0);
    set_dot(v[0], line_at(ed.cb(), 2), 3);
    set_mark(v[0], line_at(ed.cb(), 1), 1);

    EXPECT_EQ(show_buffer(ed, ed.cb(), v[1], 0), TRUE);
    EXPECT_EQ(ed.cb()->window_count, 2);
    EXPECT_EQ(v[1]->dot_line, line_at(ed.cb(), 2));
    EXPECT_EQ(v[1]->dot_offset, 3);
    EXPECT_EQ(v[1]->mark_line, line_at(ed.cb(), 1));
    EXPECT_EQ(v[1]->mark_offset, 1);
}

}  // namespace
}  // namespace qe::test
