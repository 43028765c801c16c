// Every command that changes text leaves a read-only buffer alone, reports
// it and succeeds.
#include <gtest/gtest.h>

#include "commands/command_test_util.h"

namespace qe::test {
namespace {

TEST(ReadOnly, ChangingCommandsReportAndChangeNothing) {
    // Literals are split where a hex digit follows, since \x1b would otherwise take the 2 or the d
    // into its escape.
    const char* keys[] = {
        "\x14",     "\x0f",     "\r",       "\x18\x0f", "\x1b\\",   "\x1b ",    "\n",
        "\x04",     "\x1b" "2\x04", "\x7f", "\x0b",     "\x19",     "\x17",     "\x1b" "d",
        "\x1b\x7f", "\x1bu",    "\x1bl",    "\x1b" "c", "\x18\x15", "\x18\x0c",
        // Commands without a key; C-u must not ask for a prefix first.
        "\x1bxkill-oneline\r", "\x1bxprefix-region\r", "\x15\x1bxprefix-region\r",
    };
    for (const char* k : keys) {
        EditorFixture f;
        f.set_text("Some text\nhere");
        // Gives yank something to insert, and shows below whether a refused kill touched the kill
        // buffer.
        kinsert(f.ed(), 'k', 1);
        set_dot(f.ed(), 1, 2);
        // Without a mark, a region command could stop for that reason instead.
        set_mark(f.ed(), 0, 3);
        f.ed().cb()->flags |= bflag::READONLY;
        f.type(k);
        EXPECT_EQ(f.text(), "Some text\nhere") << k;
        EXPECT_EQ(f.dot(), std::make_pair(1, 2)) << k;
        EXPECT_EQ(kill_text(f.ed()), "k") << k;
        EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>") << k;
        // A failing command rings the bell, so silence shows that the refusal counts as success.
        EXPECT_EQ(f.bells(), 0) << k;
        EXPECT_FALSE(f.ed().cb()->changed()) << k;
    }
}

TEST(ReadOnly, CopyingAndReportsStillWork) {
    EditorFixture f;
    f.set_text("Some text\nhere");
    set_mark(f.ed(), 0, 5);
    set_dot(f.ed(), 1, 2);
    f.ed().cb()->flags |= bflag::READONLY;
    f.type("\x1bw");
    EXPECT_EQ(kill_text(f.ed()), "text\nhe");
    f.type("\x18l");
    // The dot is inside the second line, which counts on both sides: up to "he" there are 2 lines,
    // from "re" on there is 1.
    EXPECT_EQ(f.echo_line(), "Page has 2 lines (2 + 1)");
}

}  // namespace
}  // namespace qe::test
