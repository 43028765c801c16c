/*
 * Checks a fresh editor's first screen, then the echo of typed text and the bell, each test on its
 * own fixture so no state carries over.
 */
#include <gtest/gtest.h>

#include "support/editor_fixture.h"

namespace qe::test {
namespace {

TEST(Startup, ScratchBufferInOneWindowWithModeLine) {
    EditorFixture f;
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(f.ed().cw()->rows, 22);
    std::string mode = "-----Qe: *scratch*";
    // Blanks pad the 18-character name part to column 42; the 17-character mode part ends at 59,
    // leaving 21 dashes.
    mode.resize(42, ' ');
    mode += "(-EE:fundamental)";
    mode.resize(80, '-');
    EXPECT_EQ(f.row(22), mode);
    EXPECT_TRUE(f.screen().standout(22, 0));
    EXPECT_TRUE(f.screen().unknown().empty());
}

TEST(Startup, TypedTextAppearsAtTheCursor) {
    EditorFixture f;
    f.type("hello");
    EXPECT_EQ(f.text(), "hello");
    EXPECT_EQ(f.row(0), "hello");
    EXPECT_EQ(f.screen().cursor_row(), 0);
    EXPECT_EQ(f.screen().cursor_col(), 5);
    EXPECT_EQ(f.row(22).substr(0, 5), "--**-");
}

TEST(Startup, QuitAndUnboundKeyRingTheBell) {
    EditorFixture f;
    f.type("\x07");
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_EQ(f.bells(), 1);
    f.type("\x03");  // C-c is unbound
    EXPECT_EQ(f.echo_line(), "Quit");
    // The count is cumulative, so the second quit makes it 2.
    EXPECT_EQ(f.bells(), 2);
    EXPECT_EQ(f.text(), "");
}

}  // namespace
}  // namespace qe::test
