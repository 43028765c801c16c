/*
 * Tests clearing a buffer, popping one up in a second window, showing a listing, saving changed
 * file buffers and the read-only message. Keys for a question are queued before the call that asks
 * it, and the checks then read the return status, the echo line and the buffer and window fields.
 * The save tests replace the editor's save hook with a recorder that writes to a list shared by
 * the whole file, so that list is emptied before each of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/buffers.h"
#include "core/window_layout.h"
#include "text/buffer_fixture.h"
#include "text/text_test_util.h"

namespace qe::test {
namespace {

TEST_F(BufferTest, ClearAsksBeforeDiscardingChanges) {
    Buffer* bp = ed.cb();
    f.set_text("a\nb");
    set_dot(ed.cw(), line_at(bp, 1), 1);
    bp->flags |= bflag::CHANGED;

    // This question takes a whole word ended by RET, unlike the one-key y or n of
    // save_some_buffers. A refusal returns FALSE and leaves the text alone.
    f.queue("no\r");
    EXPECT_EQ(buffer_clear(ed, bp), FALSE);
    EXPECT_EQ(f.text(), "a\nb");
    EXPECT_EQ(f.echo_line(), "Buffer modified; kill anyway? (yes or no) no");

    EXPECT_EQ(buffer_clear(ed, bp), ABORT);  // no keys: C-g
    EXPECT_EQ(f.text(), "a\nb");

    f.queue("yes\r");
    EXPECT_EQ(buffer_clear(ed, bp), TRUE);
    // The lines form a ring through the header, so an empty buffer is a header whose fwd is
    // itself. The window's dot and the saved dot pointed at lines that are gone, so both must end
    // on the header.
    EXPECT_EQ(bp->header->fwd, bp->header);
    EXPECT_FALSE(bp->changed());
    EXPECT_EQ(ed.cw()->dot_line, bp->header);
    EXPECT_EQ(ed.cw()->dot_offset, 0);
    EXPECT_EQ(bp->saved_dot, bp->header);
    EXPECT_EQ(bp->saved_mark, nullptr);
}

TEST_F(BufferTest, ClearOfAnUnchangedBufferDoesNotAsk) {
    Buffer* bp = make("hidden", {"x", "y"});
    // With the buffer in no window, its positions live in the saved fields. They point into the
    // lines about to go, so clearing has to reset them too.
    bp->saved_dot = line_at(bp, 1);
    bp->saved_mark = line_at(bp, 0);
    bp->saved_mark_offset = 1;
    EXPECT_EQ(buffer_clear(ed, bp), TRUE);
    EXPECT_EQ(buffer_text(bp), "");
    EXPECT_EQ(bp->saved_dot, bp->header);
    EXPECT_EQ(bp->saved_mark, nullptr);
    EXPECT_EQ(bp->saved_mark_offset, 0);
    EXPECT_EQ(f.echo_line(), "");
}

TEST_F(BufferTest, PopupUsesAnotherWindow) {
    Buffer* list = make("*list*", {"l1", "l2"});
    Window* cur = ed.cw();
    Window* wp = popup_buffer(ed, list);
    ASSERT_NE(wp, nullptr);
    EXPECT_NE(wp, cur);
    // Popping up must not move the user: the current window and buffer stay as they were.
    EXPECT_EQ(ed.cw(), cur);
    EXPECT_EQ(ed.cb(), cur->buffer);
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(wp->buffer, list);
    EXPECT_TRUE(wp->flags & wflag::FULL);

    // Shown already: the same window, to be reframed.
    wp->flags = 0;
    EXPECT_EQ(popup_buffer(ed, list), wp);
    // The flags were zeroed before the call, so exact equality shows just what the second popup
    // sets.
    EXPECT_EQ(wp->flags, wflag::REFRAME | wflag::FULL);
    EXPECT_EQ(windows().size(), 2u);

    // With two windows a third buffer goes to the first one that is not current.
    Buffer* third = make("third", {"t"});
    EXPECT_EQ(popup_buffer(ed, third), wp);
    EXPECT_EQ(windows().size(), 2u);
}

TEST_F(BufferTest, PopupFailsWhenTheWindowCannotSplit) {
    // A terminal of 4 rows is too small for two windows. The buffer is created in this second
    // editor, not in the fixture's, and show_listing turns the null window into FALSE.
    EditorFixture tiny(4, 80);
    Buffer* list = buffer_find(tiny.ed(), "*list*", true);
    EXPECT_EQ(popup_buffer(tiny.ed(), list), nullptr);
    EXPECT_EQ(show_listing(tiny.ed(), list), FALSE);
}

TEST_F(BufferTest, ShowListingStartsEveryViewAtTheFirstLine) {
    Buffer* list = make("*list*", {"first", "second", "third"});
    Window* wp = popup_buffer(ed, list);
    ASSERT_NE(wp, nullptr);
    // Parks the dot on the third line, so that a return to the first line is visible below.
    set_dot(wp, line_at(list, 2), 3);
    f.type("");

    ASSERT_EQ(buffer_clear(ed, list), TRUE);
    ASSERT_EQ(buffer_append_line(ed, list, "new first"), TRUE);
    ASSERT_EQ(buffer_append_line(ed, list, "new second"), TRUE);
    EXPECT_EQ(show_listing(ed, list), TRUE);
    EXPECT_EQ(list->saved_dot, line_at(list, 0));
    EXPECT_EQ(wp->dot_line, line_at(list, 0));
    EXPECT_EQ(wp->dot_offset, 0);
    f.type("");
    EXPECT_EQ(f.row(wp->first_row), "new first");
    EXPECT_EQ(f.row(wp->first_row + 1), "new second");
    EXPECT_EQ(f.row(0), "");  // the current window is untouched
}

TEST_F(BufferTest, ShowListingPopsUpAHiddenListing) {
    Buffer* list = make("*list*", {"first", "second"});
    // The saved dot on the second line would normally decide where the window opens; a listing
    // must override it.
    list->saved_dot = line_at(list, 1);
    EXPECT_EQ(show_listing(ed, list), TRUE);
    auto v = windows();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1]->buffer, list);
    EXPECT_EQ(v[1]->dot_line, line_at(list, 0));
    f.type("");
    // Row 11 is the lower window's first text row after the split.
    EXPECT_EQ(f.row(11), "first");
}

// Saving goes through the file layer's hook; this one records the names and
// fails for file names that end in "!".
std::vector<std::string> saved;
// Reads the byte at strlen - 1, so the file name must not be empty. It leaves the CHANGED flag
// alone, so a cleared flag in the tests is the work of save_some_buffers.
int record_save(Editor&, Buffer* bp) {
    saved.push_back(bp->name);
    return bp->file_name[std::strlen(bp->file_name) - 1] == '!' ? FALSE : TRUE;
}

class SaveSomeBufferTest : public BufferTest {
protected:
    void SetUp() override {
        saved.clear();
        ed.core.save_buffer = record_save;
    }
    // Makes a one-line buffer tied to a file name without touching the disk; the name is copied
    // unchecked and must fit file_name.
    Buffer* file_buffer(const char* name, const char* file, bool changed) {
        Buffer* bp = make(name, {"text"});
        std::strcpy(bp->file_name, file);
        if (changed) bp->flags |= bflag::CHANGED;
        return bp;
    }
};

TEST_F(SaveSomeBufferTest, BareUniversalArgumentSavesWithoutAsking) {
    Buffer* a = file_buffer("a", "/tmp/a", true);
    Buffer* b = make("b", {"no file"});
    b->flags |= bflag::CHANGED;
    file_buffer("c", "/tmp/c", false);
    Buffer* d = file_buffer("d", "/tmp/d!", true);
    // Puts a in the current window and zeroes the flags, so the MODE bit checked below can come
    // only from the save.
    show_buffer(ed, a, ed.cw(), 0);
    ed.cw()->flags = 0;

    EXPECT_EQ(save_some_buffers(ed, arg::UNIVERSAL), 1);  // d failed
    EXPECT_EQ(saved, (std::vector<std::string>{"d", "a"}));  // list order, newest first
    EXPECT_FALSE(a->changed());
    EXPECT_TRUE(d->changed());
    EXPECT_TRUE(b->changed());
    EXPECT_EQ(ed.cw()->flags, wflag::MODE);
    EXPECT_EQ(f.echo_line(), "");
}

TEST_F(SaveSomeBufferTest, AsksForEachChangedFile) {
    Buffer* a = file_buffer("a", "/tmp/a", true);
    Buffer* d = file_buffer("d", "/tmp/d", true);
    // Buffers are asked about newest first: n answers for d, y for a. The question about a is
    // therefore the one left on the echo line.
    f.queue("ny");
    EXPECT_EQ(save_some_buffers(ed, 0), 1);  // d refused
    EXPECT_EQ(saved, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(d->changed());
    EXPECT_FALSE(a->changed());
    EXPECT_EQ(f.echo_line(), "Save file /tmp/a? (y or n)");

    f.queue("y");
    // a is unchanged by now, so the single queued y is for d.
    EXPECT_EQ(save_some_buffers(ed, 4), 0);  // only a bare C-u skips the question
    EXPECT_FALSE(d->changed());
}

TEST_F(SaveSomeBufferTest, QuitStopsAtOnce) {
    file_buffer("a", "/tmp/a", true);
    file_buffer("d", "/tmp/d", true);
    // C-g at the first question ends the whole pass, so the second buffer is not offered either.
    f.queue("\x07");
    EXPECT_EQ(save_some_buffers(ed, 0), ABORT);
    EXPECT_TRUE(saved.empty());
}

TEST_F(SaveSomeBufferTest, NothingToSave) {
    file_buffer("c", "/tmp/c", false);
    EXPECT_EQ(save_some_buffers(ed, 0), 0);
    EXPECT_EQ(f.echo_line(), "(No files need saving)");
    EXPECT_TRUE(saved.empty());
}

TEST_F(BufferTest, ReadOnlyMessageNamesTheCurrentBuffer) {
    readonly_message(ed);
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
}

}  // namespace
}  // namespace qe::test
