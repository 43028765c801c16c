#include <gtest/gtest.h>

#include "support/editor_fixture.h"

namespace qe::test {
namespace {

constexpr const char* START = "\x18(";
constexpr const char* END = "\x18)";
constexpr const char* CALL = "\x18" "e";

TEST(Macro, ReplaysTypedText) {
    EditorFixture f;
    f.type(std::string(START) + "abc" + END);
    EXPECT_EQ(f.echo_line(), "End Keyboard Macro Definition");
    f.type(CALL);
    EXPECT_EQ(f.text(), "abcabc");
    f.type(std::string("\x15" "3") + CALL);  // C-u 3 C-x e
    EXPECT_EQ(f.text(), "abcabcabcabcabc");
}

TEST(Macro, ReplaysArgumentsAndReplies) {
    EditorFixture f;
    // C-u 5 x inside a macro, then M-x split-window-vertically.
    f.type(std::string(START) + "\x15" "5x" + "\x1bxsplit-window-vertically\r" + END);
    EXPECT_EQ(f.text(), "xxxxx");
    Window* second = f.ed().core.windows->next;
    ASSERT_NE(second, nullptr);
    f.type("\x18" "1");  // back to one window
    f.type(CALL);
    EXPECT_EQ(f.text(), "xxxxxxxxxx");
    EXPECT_NE(f.ed().core.windows->next, nullptr);
}

TEST(Macro, StartWhileDefiningLosesTheRecording) {
    EditorFixture f;
    f.type(std::string(START) + "ab" + START);
    EXPECT_EQ(f.echo_line(), "already defining macro");
    EXPECT_FALSE(f.ed().macro.defining);
    EXPECT_EQ(f.ed().macro.count, 0);
}

TEST(Macro, FailureEndsRecordingAndReplayRunsWhatCameBefore) {
    EditorFixture f;
    f.type(std::string(START) + "ab" + "\x03");  // C-c is unbound: Quit ends the recording
    EXPECT_FALSE(f.ed().macro.defining);
    f.type(CALL);
    EXPECT_EQ(f.text(), "abab");
}

TEST(Macro, QuitStopsRecording) {
    EditorFixture f;
    f.type(std::string(START) + "a\x07");
    EXPECT_FALSE(f.ed().macro.defining);
    EXPECT_EQ(f.echo_line(), "Quit");
}

}  // namespace
}  // namespace qe::test
