/*
 * Drives the buffer commands through typed keys and checks the buffer list, the texts, the echo
 * line and the screen rows. Each test starts its own editor, so buffers made in one never reach
 * another. Within a test the steps build on each other: the buffer left current by one command
 * decides what an empty answer means to the next.
 */
#include <gtest/gtest.h>

#include "core/commands.h"
#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

// The literal is split after the escape because b is a hex digit: "\x18b" would be read as one
// escape, not as C-x and b.
std::string switch_to(const std::string& name) { return "\x18" "b" + name + "\r"; }
std::string kill(const std::string& name) { return "\x18" "k" + name + "\r"; }

TEST(BufferCommands, SwitchOffersThePreviousBuffer) {
    EditorFixture f;
    f.type(switch_to("B"));
    EXPECT_EQ(f.ed().cb()->name, "B");
    f.type(switch_to(""));  // default: *scratch*
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(f.prompt_after("\x18" "b"), "Switch to buffer: (default B)");
}

TEST(BufferCommands, KillRules) {
    EditorFixture f;
    // The only buffer is *scratch*: refused.
    int bells = f.bells();
    f.type(kill(""));
    EXPECT_EQ(f.bells(), bells + 1);
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    // Killing the only other buffer brings *scratch* back as its replacement.
    f.type(switch_to("other"));
    f.type(kill("*scratch*"));
    EXPECT_EQ(buffer_find(f.ed(), "*scratch*", false), nullptr);
    // An empty name means the current buffer, here "other", the last one left.
    f.type(kill(""));
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(buffer_find(f.ed(), "other", false), nullptr);
}

TEST(BufferCommands, KillingAModifiedBufferAsks) {
    EditorFixture f;
    f.type(switch_to("work") + "text");
    // The typed text marked the buffer as changed, so the kill waits for a whole word and a
    // return; "no" leaves everything as it was.
    f.type(kill("") + "no\r");
    EXPECT_EQ(f.ed().cb()->name, "work");
    f.type(kill("") + "yes\r");
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(buffer_find(f.ed(), "work", false), nullptr);
}

TEST(BufferCommands, ListBuffersLayout) {
    EditorFixture f;
    f.type(switch_to("two") + "hello");
    // Set directly and only after the typing, since a read-only buffer refuses typed text.
    f.ed().cb()->flags |= bflag::READONLY;
    f.type("\x18\x02");  // C-x C-b
    Buffer* listing = buffer_find(f.ed(), "*Buffer List*", false);
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> lines;
    // The lines form a ring closed by the header, which holds no text, so reaching it again ends
    // the walk.
    for (Line* lp = listing->first_line(); lp != listing->header; lp = lp->fwd)
        lines.emplace_back(reinterpret_cast<const char*>(lp->text), static_cast<std::size_t>(lp->used));
    // The newest buffer comes first. In front of the name, "." marks the current buffer, "*" a
    // changed one and "%" a read-only one; size 5 is "hello".
    std::vector<std::string> expected = {
        " MR Buffer                   Size   File",
        " -- ------                   ----   ----",
        "    *Buffer List*            0      ",
        ".*% two                      5      ",
        "    *scratch*                0      ",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(f.ed().core.windows->next, nullptr);  // popped up in a second window
}

TEST(BufferCommands, InsertBufferCountsLineEnds) {
    EditorFixture f;
    f.type(switch_to("src") + "one");
    f.type(switch_to("*scratch*"));
    f.type("\x1bxinsert-buffer\rsrc\r");
    EXPECT_EQ(f.text(), "one");
    // The count is of line ends, not of lines touched: "one" has none.
    EXPECT_EQ(f.echo_line(), "[Inserted 0 lines]");
    f.type("\x1bxinsert-buffer\r*scratch*\r");
    EXPECT_EQ(f.echo_line(), "Cannot insert buffer into self");
}

TEST(BufferCommands, InsertBufferOfSeveralLines) {
    EditorFixture f;
    f.type(switch_to("src") + "one\rtwo\rthree");
    f.type(switch_to("*scratch*") + "<>" + "\x02");  // C-b: between the brackets
    f.type("\x1bxinsert-buffer\rsrc\r");
    EXPECT_EQ(f.text(), "<one\ntwo\nthree>");
    EXPECT_EQ(f.echo_line(), "[Inserted 2 lines]");
    EXPECT_EQ(f.dot(), std::make_pair(2, 5));
}

TEST(BufferCommands, ModifiedAndReadOnlyFlags) {
    EditorFixture f;
    f.type("x");
    f.type("\x1b~");  // not-modified
    EXPECT_FALSE(f.ed().cb()->changed());
    EXPECT_EQ(f.echo_line(), "Modification-flag cleared");
    f.type("\x18\x11");  // C-x C-q
    EXPECT_TRUE(f.ed().cb()->read_only());
    EXPECT_EQ(f.row(22).substr(0, 9), "--%%-Qe: ");
    f.type("y");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.text(), "x");
}

TEST(BufferCommands, SaveSomeBuffersWithNothingToSave) {
    EditorFixture f;
    f.type("\x18s");
    EXPECT_EQ(f.echo_line(), "(No files need saving)");
}

}  // namespace
}  // namespace qe::test
