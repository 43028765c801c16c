// End-to-end tests of the command core in the built program: a command run
// by name with completion, a split screen, and a keyboard macro replayed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tmux.h"

namespace qe::test {
namespace {

using Rows = std::vector<std::string>;

// A row past the end of the captured screen reads as empty, so a condition can be polled on a
// short capture without indexing out of range.
std::string row(const Rows& rows, int r) {
    return r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : std::string();
}

// Each test gets its own session of 24 rows and 80 columns, and sends keys only once the mode line
// has shown that the editor is up.
class CommandCoreE2E : public ::testing::Test {
protected:
    void SetUp() override {
        QE_SKIP_WITHOUT_TMUX();
        session_ = std::make_unique<TmuxSession>(std::vector<std::string>{QE_BINARY}, 24, 80,
                                                 TmuxSession::Env{{"TERM", "xterm"}});
        ASSERT_TRUE(session_->wait_for_text("Qe: *scratch*")) << session_->screen_text();
    }
    TmuxSession& tmux() { return *session_; }
    // Polls until the whole row equals the text, because the program draws at its own pace after a
    // key is sent.
    bool row_is(int r, const std::string& text) {
        return tmux().wait_for([&](const Rows& rows) { return row(rows, r) == text; });
    }
    std::unique_ptr<TmuxSession> session_;
};

TEST_F(CommandCoreE2E, CommandByNameWithCompletion) {
    tmux().send_key("M-x");
    ASSERT_TRUE(row_is(23, "M-x")) << tmux().screen_text();
    tmux().send_keys("spl");
    tmux().send_key("Tab");
    ASSERT_TRUE(row_is(23, "M-x split-window-vertically")) << tmux().screen_text();
    tmux().send_key("Enter");
    // Two windows of 10 rows, each with its mode line.
    ASSERT_TRUE(tmux().wait_for([](const Rows& rows) {
        // The mode lines on rows 10 and 22 leave rows 0 to 9 to the upper window and 11 to 21 to
        // the lower. Only the start is compared, as the mode line goes on after the name.
        return row(rows, 10).rfind("-----Qe: *scratch*", 0) == 0 && row(rows, 22).rfind("-----Qe: *scratch*", 0) == 0;
    })) << tmux().screen_text();
}

TEST_F(CommandCoreE2E, SplitScreenShowsEditsInBothWindows) {
    tmux().send_key("C-x");
    tmux().send_keys("2");
    tmux().send_keys("shared");
    ASSERT_TRUE(tmux().wait_for([](const Rows& rows) { return row(rows, 0) == "shared" && row(rows, 11) == "shared"; }))
        << tmux().screen_text();
    // The pair is row and column: the cursor stays in the upper window, after the six letters.
    EXPECT_EQ(tmux().cursor(), std::make_pair(0, 6));
    // The other window's dot stayed where it was when the text went in.
    tmux().send_key("C-x");
    tmux().send_keys("o");
    // The condition ignores the captured rows and asks for the cursor, which is what shows the
    // change of window.
    ASSERT_TRUE(tmux().wait_for([&](const Rows&) { return tmux().cursor() == std::make_pair(11, 0); }))
        << tmux().screen_text();
}

TEST_F(CommandCoreE2E, KeyboardMacroReplayed) {
    tmux().send_key("C-x");
    tmux().send_keys("(");
    ASSERT_TRUE(row_is(23, "Defining Keyboard Macro...")) << tmux().screen_text();
    tmux().send_keys("ab");
    tmux().send_key("C-x");
    tmux().send_keys(")");
    ASSERT_TRUE(row_is(23, "End Keyboard Macro Definition")) << tmux().screen_text();
    // The argument 3 replays the macro three times. With the "ab" typed during the definition that
    // makes four pairs, eight letters.
    tmux().send_key("C-u");
    tmux().send_keys("3");
    tmux().send_key("C-x");
    tmux().send_keys("e");
    ASSERT_TRUE(row_is(0, "abababab")) << tmux().screen_text();
}

}  // namespace
}  // namespace qe::test
