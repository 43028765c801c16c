// Checks the tmux harness itself with standard programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "support/scoped_env.h"
#include "support/tmux.h"

namespace {

using qe::test::ScopedEnv;
using qe::test::TmuxSession;

// The screen and the status are both read after the program has ended. The session asks for no
// size, so the 24 rows are the default, and unused rows come back as empty strings.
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
    // seq ends each of its nine lines with a newline, which puts "10" on the tenth and last row
    // without one. A single newline more would push "1" off the top.
    EXPECT_EQ(s.wait_exit(), 0);
    std::vector<std::string> expected{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_EQ(s.screen(), expected);
}

TEST(TmuxHarness, CatEchoesTypedTextAndExitsOnEof) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({"/bin/cat"});
    s.send_keys("-n one;");  // a leading '-' and a trailing ';' stay literal
    ASSERT_TRUE(s.wait_for_text("-n one;")) << s.screen_text();
    // nullopt means the program is still running; cat has not yet been given its line, since Enter
    // was not sent.
    EXPECT_EQ(s.exit_status(), std::nullopt);
    s.send_key("Enter");
    // The terminal echoes the line, then cat writes it back.
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return rows.size() > 1 && rows[0] == "-n one;" && rows[1] == "-n one;";
    })) << s.screen_text();
    // Cursor positions are (row, column) from zero: two lines, each ended by a newline, leave it
    // at the start of row 2.
    EXPECT_EQ(s.cursor(), std::make_pair(2, 0));
    // C-d means end of file only on an empty line. After pending text it would merely hand that
    // text to cat, so Enter has to come first.
    s.send_key("C-d");
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(TmuxHarness, GivesTheProgramExactlyTheNamedEnvironment) {
    QE_SKIP_WITHOUT_TMUX();
    // Present in our environment: the program must not see them.
    ScopedEnv ours;
    ours.set("TERMCAP", "inherited").set("QE_INHERITED", "yes");
    struct Case {
        TmuxSession::Env env;
        const char* shown;
    };
    // A named value replaces or adds to the base environment, and nullopt removes a variable, as
    // TERM in the last case. QE_PROBE has no "unset" fallback in the echo, so without it the line
    // ends in a bare colon.
    const Case cases[] = {
        {{}, "tmux-256color:unset:unset:unset:"},
        {{{"TERM", "xterm"}, {"QE_PROBE", "a b"}}, "xterm:unset:unset:unset:a b"},
        {{{"TERM", std::nullopt}, {"TERMCAP", "/x"}}, "unset:/x:unset:unset:"},
    };
    for (const Case& c : cases) {
        TmuxSession s({"/bin/sh", "-c",
                       "echo \"${TERM-unset}:${TERMCAP-unset}:${TMUX-unset}:${QE_INHERITED-unset}:$QE_PROBE\""},
                      24, 80, c.env);
        EXPECT_EQ(s.wait_exit(), 0);
        // The pane may show the output a moment after the exit is seen.
        EXPECT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
            return !rows.empty() && rows[0] == c.shown;
        })) << s.screen_text();
    }
    // The whole environment: the base and nothing else.
    TmuxSession s({"/bin/sh", "-c", "env | grep -v '^PWD=\\|^SHLVL=\\|^_=' | sort | tr '\\n' ' '"},
                  24, 400);
    EXPECT_EQ(s.wait_exit(), 0);
    std::string expected;
    // The pairs must come in the order sort gives, and every base value must be set, as it is
    // dereferenced. Each pair adds a space; the last one is cut off below because trailing blanks
    // do not show in a row.
    for (const auto& [name, value] : s.base_environment()) expected += name + "=" + *value + " ";
    EXPECT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
        return !rows.empty() && rows[0] == expected.substr(0, expected.size() - 1);
    })) << s.screen_text() << "\nexpected " << expected;
}

TEST(TmuxHarness, PassesArgumentsVerbatim) {
    QE_SKIP_WITHOUT_TMUX();
    // The first "sh" after the script becomes $0, so "$@" starts at "a b". The others hold
    // characters that the shell or tmux would treat specially: quotes, semicolons, a variable and
    // a tmux format.
    TmuxSession s({"/bin/sh", "-c", "printf '<%s>' \"$@\"", "sh", "a b", "it's", "x;", "\\;",
                   "$HOME", "#{pane_id}"});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.screen()[0], "<a b><it's><x;><\\;><$HOME><#{pane_id}>");
}

TEST(TmuxHarness, RespectsSizeAndWorkingDirectory) {
    QE_SKIP_WITHOUT_TMUX();
    // mkdtemp writes the unique name over the X's in this string, so dir holds the real path
    // afterwards.
    std::string dir = std::filesystem::temp_directory_path() / "qe-harness-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    {
        // The inner block ends the session before its working directory is removed.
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
    // Death by a signal is reported in the shell's manner, 128 plus the signal number: 128 + 15 =
    // 143 for SIGTERM.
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
    // The number follows the four characters of "pid ". exec keeps the shell's process id, so it
    // is also that of cat.
    int program = std::stoi(s->screen()[0].substr(4));
    int server = std::stoi(s->tmux({"display-message", "-p", "#{pid}"}));
    // Both must be seen running first, or their absence after the reset would prove nothing.
    ASSERT_TRUE(qe::test::process_running(server));
    ASSERT_TRUE(qe::test::process_running(program));
    s.reset();
    EXPECT_FALSE(qe::test::process_running(server));
    EXPECT_FALSE(qe::test::process_running(program));
}

}  // namespace
