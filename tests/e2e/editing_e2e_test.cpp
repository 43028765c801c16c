// The everyday editing keys on the built program in a real terminal.
#include <gtest/gtest.h>

#include "support/tmux.h"

namespace qe::test {
namespace {

// Drives the editor through tmux with key presses and checks the resulting rows, cursor and exit
// status. Each test starts its own session and waits for *scratch* before typing. Later steps
// build on the text and kill left by earlier ones, so their order matters. Screen waits come
// before cursor checks, letting the editor catch up with the keys.
TmuxSession::Env editor_env() { return {{"TERM", "tmux-256color"}}; }

TEST(EditingE2E, MoveKillAndYankALine) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, editor_env());
    ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
    s.send_keys("first line");
    s.send_key("Enter");
    s.send_keys("second line");
    ASSERT_TRUE(s.wait_for_rows({"first line", "second line"})) << s.screen_text();

    s.send_key("C-p");
    s.send_key("C-a");
    s.send_key("C-k");
    ASSERT_TRUE(s.wait_for_rows({"", "second line"})) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(0, 0));

    s.send_key("C-n");
    s.send_key("C-e");
    s.send_key("C-y");
    ASSERT_TRUE(s.wait_for_rows({"", "second linefirst line"})) << s.screen_text();
    // Row and column count from 0: "second line" is 11 columns and the yanked "first line" 10, so
    // 21.
    EXPECT_EQ(s.cursor(), std::make_pair(1, 21));

    s.send_key("C-x");
    s.send_key("=");
    // One line feed plus 21 characters puts point at offset 22, the end of the buffer; row and col
    // here count from 1.
    ASSERT_TRUE(s.wait_for_text("Char: LFD (012)  point=22(100%)  line=2  offset=22  row=2  col=22"))
        << s.screen_text();

    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(EditingE2E, WordCaseAndTransposition) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, editor_env());
    ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
    s.send_keys("hello world");
    s.send_key("Escape");
    s.send_keys("b");
    s.send_key("Escape");
    s.send_keys("u");
    ASSERT_TRUE(s.wait_for_rows({"hello WORLD"})) << s.screen_text();

    s.send_key("C-a");
    s.send_key("C-f");
    s.send_key("C-t");
    ASSERT_TRUE(s.wait_for_rows({"ehllo WORLD"})) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(0, 2));

    s.send_key("C-a");
    s.send_key("C-k");
    s.send_key("C-k");  // the empty last line: nothing more to kill
    ASSERT_TRUE(s.wait_for_rows({""})) << s.screen_text();
    // The yank must still bring back the whole line, so the empty kill before it may not replace
    // the killed text.
    s.send_key("C-y");
    ASSERT_TRUE(s.wait_for_rows({"ehllo WORLD"})) << s.screen_text();
}

}  // namespace
}  // namespace qe::test
