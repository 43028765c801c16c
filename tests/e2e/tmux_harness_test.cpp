// Checks the tmux harness itself with standard programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "support/tmux.h"

namespace {

using qe::test::TmuxSession;

TEST(TmuxHarness, ShowsOutputAndExitStatusAfterExit) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({"/bin/sh", "-c", "printf 'hello\\n'; exit 3"});
    EXPECT_EQ(s.wait_exit(), 3);
    auto rows = s.screen();
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "hello");
    EXPECT_EQ(rows[1], "");
}

TEST(TmuxHarness, KeepsAFullLastScreenUnscrolled) {
    QE_SKIP_WITHOUT_TMUX();
    // The program leaves the cursor on the bottom row; nothing may be
    // written after it exits, or the screen would scroll.
    TmuxSession s({"/bin/sh", "-c", "seq 1 9; printf 10"}, 10, 40);
    EXPECT_EQ(s.wait_exit(), 0);
    std::vector<std::string> expected{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_EQ(s.screen(), expected);
}

TEST(TmuxHarness, CatEchoesTypedTextAndExitsOnEof) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({"/bin/cat"});
    s.send_keys("-n one;");  // a leading '-' and a trailing ';' stay literal
    ASSERT_TRUE(s.wait_for_text("-n one;")) << s.screen_text();
    EXPECT_EQ(s.exit_status(), std::nullopt);
    s.send_key("Enter");
    // The terminal echoes the line, then cat writes it back.
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return rows.size() > 1 && rows[0] == "-n one;" && rows[1] == "-n one;";
    })) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(2, 0));
    s.send_key("C-d");
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(TmuxHarness, AppliesEnvironmentOverrides) {
    QE_SKIP_WITHOUT_TMUX();
    // Present in our environment, so only the override can remove it.
    ::setenv("TERMCAP", "inherited", 1);
    TmuxSession s({"/bin/sh", "-c", "echo \"$TERM:${TERMCAP-unset}:${TMUX-unset}:$QE_PROBE\""},
                  24, 80, {{"TERM", "xterm"}, {"TERMCAP", std::nullopt}, {"QE_PROBE", "a b"}});
    ::unsetenv("TERMCAP");
    EXPECT_EQ(s.wait_exit(), 0);
    // The pane may show the output a moment after the exit is seen.
    EXPECT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return !rows.empty() && rows[0] == "xterm:unset:unset:a b";
    })) << s.screen_text();
}

TEST(TmuxHarness, PassesArgumentsVerbatim) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({"/bin/sh", "-c", "printf '<%s>' \"$@\"", "sh", "a b", "it's", "x;", "\\;",
                   "$HOME", "#{pane_id}"});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.screen()[0], "<a b><it's><x;><\\;><$HOME><#{pane_id}>");
}

TEST(TmuxHarness, RespectsSizeAndWorkingDirectory) {
    QE_SKIP_WITHOUT_TMUX();
    std::string dir = std::filesystem::temp_directory_path() / "qe-harness-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    {
        TmuxSession s({"/bin/sh", "-c", "stty size; pwd"}, 10, 40, {}, dir);
        EXPECT_EQ(s.wait_exit(), 0);
        auto rows = s.screen();
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0], "10 40");
        EXPECT_EQ(rows[1], std::filesystem::canonical(dir).string());
    }
    std::filesystem::remove_all(dir);
}

TEST(TmuxHarness, ReportsDeathBySignal) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({"/bin/sh", "-c", "kill -TERM $$"});
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
}

TEST(TmuxHarness, WaitsTimeOutWhileProgramRuns) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({"/bin/cat"});
    EXPECT_FALSE(s.wait_for_text("never shown", 100));
    EXPECT_EQ(s.wait_exit(100), std::nullopt);
}

TEST(TmuxHarness, DestructorStopsServerAndProgram) {
    QE_SKIP_WITHOUT_TMUX();
    auto s = std::make_unique<TmuxSession>(
        std::vector<std::string>{"/bin/sh", "-c", "echo \"pid $$\"; exec cat"});
    ASSERT_TRUE(s->wait_for_text("pid ")) << s->screen_text();
    int program = std::stoi(s->screen()[0].substr(4));
    int server = std::stoi(s->tmux({"display-message", "-p", "#{pid}"}));
    ASSERT_TRUE(qe::test::process_running(server));
    ASSERT_TRUE(qe::test::process_running(program));
    s.reset();
    EXPECT_FALSE(qe::test::process_running(server));
    EXPECT_FALSE(qe::test::process_running(program));
}

}  // namespace
