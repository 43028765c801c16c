// End-to-end tests of the built program: its options and start-up failures
// on a pipe, its first screen, typing and exit in tmux, and its exit when the
// keyboard goes away on a pseudo-terminal.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "support/process.h"
#include "support/pty.h"
#include "support/test_terminal.h"
#include "support/tmux.h"
#include "support/vt_screen.h"

extern char** environ;

namespace qe::test {
namespace {

using Clock = std::chrono::steady_clock;
using Env = TmuxSession::Env;
using Rows = std::vector<std::string>;

constexpr int ROWS = 24;
constexpr int COLS = 80;
constexpr int MODE_ROW = ROWS - 2;
constexpr int ECHO_ROW = ROWS - 1;
constexpr int TIMEOUT_MS = 5000;

// The mode line of an 80-column screen on *scratch*; `lead` is "-----", or
// "--**-" once the buffer is changed.
std::string scratch_mode_line(const std::string& lead = "-----") {
    std::string line = lead + "Qe: *scratch*";
    line.resize(42, ' ');
    line += "(-EE:fundamental)";
    line.resize(COLS, '-');
    return line;
}

std::string row(const Rows& rows, int r) {
    return r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : std::string();
}

bool shows_text(const Rows& rows, const std::string& needle) {
    for (const auto& r : rows)
        if (r.find(needle) != std::string::npos) return true;
    return false;
}

// The terminal database built into the program is used only when neither
// TERMCAP nor /etc/termcap names another.
bool builtin_database_used() { return !std::filesystem::exists("/etc/termcap"); }

Env terminal(const std::string& term) { return {{"TERM", term}, {"TERMCAP", std::nullopt}}; }

// Our environment with the changes of `env` applied, and no locale unless
// `env` names one (the program's terminal codes follow it).
std::vector<std::string> environment(const Env& env) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        std::string name = v.substr(0, v.find('='));
        bool locale = name == "LC_ALL" || name == "LC_CTYPE" || name == "LANG";
        if (!env.count(name) && !locale) out.push_back(v);
    }
    for (const auto& [name, value] : env)
        if (value) out.push_back(name + "=" + *value);
    return out;
}

// Waits for pid to end; `tick` runs between checks and may block briefly
// (for instance reading the program's output). On timeout the process is
// killed and nullopt returned.
std::optional<int> wait_exit(pid_t pid, int timeout_ms, const std::function<void()>& tick) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int wstatus = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
        if (r == pid) return exit_status(wstatus);
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            return std::nullopt;
        }
        tick();
    }
}

// The interval between two looks of a wait for a condition.
void poll_interval() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// ---------------------------------------------------------------------------
// Options and start-up failures: standard output on a pipe, byte for byte.

// Runs the program with standard input from /dev/null and both output
// streams captured.
Captured run_qe(const std::vector<std::string>& args, const Env& env) {
    std::vector<std::string> argv{QE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_captured(argv, environment(env), TIMEOUT_MS);
}

const char* const VERSION_TEXT = "Qe version:\n\tQe 1.3L [Nurevo Zt 2a] \n";
const char* const OPTIONS_TEXT =
    "Compile time options:\n"
    "\tBACKUP\t\t(Enable backup files)\n"
    "\tCURSOR_POS\t(Cursor locates on next CHR after POINT)\n"
    "\tC_MODE\t\t(Enable \"c-mode\" functions)\n"
    "\tCOMPLETE\t(Enable new version completion)\n"
    "\tDIR\t\t(Enable directory change functions)\n"
    "\tFILECOMP\t(Enable file name completion)\n"
    "\tFILLPREFIX\t(Enable fill prefix function)\n"
    "\tHELP\t\t(Enable help)\n"
    "\tKANJI\t\t(Enable KANJI handling)\n"
    "\tKINSOKU\t\t(Enable KINSOKU handling)\n"
    "\tMACRO\t\t(Enable keyboard macros)\n"
    "\tMETAKEY\t\t(Enable META key input)\n"
    "\tPREFIXREGION\t(Enable \"prefix-region\")\n"
    "\tREADONLY\t(Enable read-only buffer mode)\n"
    "\tREGEX\t\t(Enable regular expression functions)\n";

TEST(StartupE2e, OptionsAndStartFailures) {
    const Env no_term{{"TERM", std::nullopt}};
    const std::string usage = usage_text();
    struct Case {
        std::vector<std::string> args;
        Env env;
        std::string out;
        std::string err_start;  // what standard error begins with
        int status;
    } cases[] = {
        // Without TERM the options still work: they come before the terminal.
        {{"-v"}, no_term, VERSION_TEXT, "", 0},
        {{"--version"}, no_term, VERSION_TEXT, "", 0},
        {{"-c"}, no_term, std::string(VERSION_TEXT) + OPTIONS_TEXT, "", 0},  // 18 lines
        {{"-verbose", "x"}, no_term, VERSION_TEXT, "", 0},  // only the second character counts
        {{"--help"}, no_term, usage, "", 0},
        {{"-x"}, no_term, "", "qe: unknown option: -x\n" + usage, 2},
        {{"+", "f"}, no_term, "", "qe: bad line number: +\n", 2},
        {{"+2x", "f"}, terminal("xterm"), "", "qe: bad line number: +2x\n", 2},
        {{}, no_term, "Environment variable TERM not defined!\n", "", 1},
        {{}, terminal("nosuchterm"), "Unknown terminal type nosuchterm!\n", "", 1},
        // Standard input is /dev/null here: one line on standard error, and
        // nothing sent to the screen.
        {{"f"}, terminal("xterm"), "", "qe: standard input is not a terminal\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args[0]);
        Captured r = run_qe(c.args, c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
        if (c.err_start.empty()) {
            EXPECT_EQ(r.err, "");
        }
    }
}

// ---------------------------------------------------------------------------
// The editor in tmux.

// Starts the program in a 24 x 80 pane and waits for its mode line.
std::unique_ptr<TmuxSession> start_in_tmux(std::vector<std::string> argv, const Env& env,
                                           const std::string& lead_row = "-----Qe: ") {
    auto s = std::make_unique<TmuxSession>(std::move(argv), ROWS, COLS, env);
    s->wait_for([&](const Rows& rows) { return row(rows, MODE_ROW).starts_with(lead_row); },
                TIMEOUT_MS);
    return s;
}

class FirstScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstScreen, ShowsScratchAboveTheModeLine) {
    QE_SKIP_WITHOUT_TMUX();
    if (!builtin_database_used()) GTEST_SKIP() << "/etc/termcap replaces the built-in database";
    auto s = start_in_tmux({QE_BINARY}, terminal(GetParam()));
    Rows rows = s->screen();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(ROWS)) << s->screen_text();
    EXPECT_EQ(rows[MODE_ROW], scratch_mode_line()) << s->screen_text();
    for (int r = 0; r < MODE_ROW; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << "row " << r;
    EXPECT_EQ(rows[ECHO_ROW], "");
    EXPECT_EQ(s->cursor(), std::make_pair(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Terminals, FirstScreen,
                         ::testing::Values("xterm", "tmux-256color", "screen"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(StartupE2e, TypedTextAppearsAtTheCursorAndMarksTheBuffer) {
    QE_SKIP_WITHOUT_TMUX();
    auto s = start_in_tmux({QE_BINARY}, terminal("xterm"));
    s->send_keys("hello");
    const std::string changed = scratch_mode_line("--**-");
    EXPECT_TRUE(s->wait_for([&](const Rows& rows) {
        return row(rows, 0) == "hello" && row(rows, MODE_ROW) == changed &&
               s->cursor() == std::make_pair(0, 5);
    })) << s->screen_text();
    EXPECT_EQ(row(s->screen(), 1), "");
}

TEST(StartupE2e, QuitAndUnboundKeyShowQuit) {
    QE_SKIP_WITHOUT_TMUX();
    for (const char* key : {"C-g", "C-c"}) {
        SCOPED_TRACE(key);
        auto s = start_in_tmux({QE_BINARY}, terminal("xterm"));
        s->send_key(key);
        EXPECT_TRUE(s->wait_for([](const Rows& rows) { return row(rows, ECHO_ROW) == "Quit"; }))
            << s->screen_text();
        Rows rows = s->screen();
        EXPECT_EQ(row(rows, 0), "");
        EXPECT_EQ(row(rows, MODE_ROW), scratch_mode_line());  // nothing was inserted
    }
}

TEST(StartupE2e, ExitRestoresTheTerminal) {
    QE_SKIP_WITHOUT_TMUX();
    // The shell prints a line, runs the editor, then compares the terminal
    // mode with the one it had before.
    const char* script =
        "mode=$(stty -g); echo 'before the editor'; \"$0\"; status=$?; "
        "[ \"$(stty -g)\" = \"$mode\" ] && echo 'mode restored'; exit $status";
    auto s = start_in_tmux({"/bin/sh", "-c", script, QE_BINARY}, terminal("xterm"));
    ASSERT_TRUE(shows_text(s->screen(), "Qe: *scratch*")) << s->screen_text();
    s->send_keys("abc");  // *scratch* has no file, so its change does not hold up the exit
    s->send_key("C-x");
    s->send_key("C-c");
    EXPECT_EQ(s->wait_exit(TIMEOUT_MS), 0);
    Rows rows = s->screen();
    EXPECT_EQ(row(rows, 0), "before the editor") << s->screen_text();
    EXPECT_EQ(row(rows, 1), "mode restored") << s->screen_text();
    EXPECT_FALSE(shows_text(rows, "Qe: *scratch*")) << s->screen_text();
    EXPECT_FALSE(shows_text(rows, "abc")) << s->screen_text();
}

TEST(StartupE2e, PlusLineOpensTheFileAtThatLine) {
    QE_SKIP_WITHOUT_TMUX();
    std::string dir = std::filesystem::temp_directory_path() / "qe-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    {
        std::ofstream(dir + "/notes") << "one\ntwo\nthree\nfour\n";
        TmuxSession s({QE_BINARY, "+3", "notes"}, ROWS, COLS, terminal("xterm"), dir);
        EXPECT_TRUE(s.wait_for([&](const Rows& rows) {
            return row(rows, 2) == "three" && row(rows, MODE_ROW).starts_with("-----Qe: notes") &&
                   s.cursor() == std::make_pair(2, 0);
        })) << s.screen_text();
    }
    std::filesystem::remove_all(dir);
}

// A description without cursor addressing is refused with its message and
// status 1, and the terminal mode is left as it was.
TEST(StartupE2e, TerminalWithoutCursorMotionIsRefused) {
    QE_SKIP_WITHOUT_TMUX();
    std::string dir = std::filesystem::temp_directory_path() / "qe-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    {
        std::ofstream(dir + "/termcap") << "dumb|no cursor motion:co#80:li#24:cl=\\E[H\\E[J:\n";
        const char* script =
            "mode=$(stty -g); \"$0\"; status=$?; "
            "[ \"$(stty -g)\" = \"$mode\" ] && echo 'mode kept'; exit $status";
        Env env{{"TERM", "dumb"}, {"TERMCAP", dir + "/termcap"}};
        TmuxSession s({"/bin/sh", "-c", script, QE_BINARY}, ROWS, COLS, env, dir);
        EXPECT_EQ(s.wait_exit(TIMEOUT_MS), 1);
        Rows rows = s.screen();
        EXPECT_TRUE(shows_text(rows, "This terminal is to stupid to run Orvane")) << s.screen_text();
        EXPECT_TRUE(shows_text(rows, "mode kept")) << s.screen_text();
        EXPECT_FALSE(shows_text(rows, "panic")) << s.screen_text();
    }
    std::filesystem::remove_all(dir);
}

TEST(StartupE2e, DashCAfterAFileNameIsAFileName) {
    QE_SKIP_WITHOUT_TMUX();
    std::string dir = std::filesystem::temp_directory_path() / "qe-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    {
        TmuxSession s({QE_BINARY, "notes", "-c"}, ROWS, COLS, terminal("xterm"), dir);
        EXPECT_TRUE(s.wait_for([](const Rows& rows) {
            return row(rows, MODE_ROW).starts_with("-----Qe: ");
        })) << s.screen_text();
        EXPECT_EQ(s.exit_status(), std::nullopt);
        EXPECT_FALSE(shows_text(s.screen(), "Compile time options")) << s.screen_text();
    }
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------
// Losing the keyboard, on a pseudo-terminal.

// Reads the program's output into a screen until pred holds or the time is up.
bool read_screen_until(Pty& pty, VtScreen& screen, const std::function<bool()>& pred) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    while (!pred()) {
        if (Clock::now() >= deadline) return false;
        screen.feed(pty.read_available(50, 10));
    }
    return true;
}

bool shows_mode_line(const VtScreen& screen) {
    return screen.row_trimmed(MODE_ROW) == scratch_mode_line();
}

// The test terminal's description, which VtScreen understands.
Env test_terminal_env() {
    static const std::string termcap = test_terminal_file();
    return {{"TERM", "qetest"}, {"TERMCAP", termcap}};
}

// The editor's command line and environment, built before fork so that the
// child only makes async-signal-safe calls.
struct EditorExec {
    std::vector<std::string> argv{QE_BINARY};
    std::vector<std::string> envv = environment(test_terminal_env());
    std::vector<char*> argp = c_strings(argv);
    std::vector<char*> envp = c_strings(envv);

    EditorExec() = default;
    EditorExec(const EditorExec&) = delete;  // argp and envp point into the strings
    EditorExec& operator=(const EditorExec&) = delete;

    // In the child: the slave becomes the standard streams, then the editor runs.
    [[noreturn]] void on_slave(int slave) {
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::execve(QE_BINARY, argp.data(), envp.data());
        ::_exit(127);
    }
};

// Starts the editor as the controlling process of the pty, with the hang-up
// signal ignored (as under nohup) so that a hang-up shows as lost input.
pid_t start_on_pty(Pty& pty) {
    EditorExec exec;
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setsid();
        ::ioctl(pty.slave_fd(), TIOCSCTTY, 0);
        ::signal(SIGHUP, SIG_IGN);
        exec.on_slave(pty.slave_fd());
    }
    return pid;
}

// Starts the editor in a background process group of the pty's session with
// SIGTTIN and SIGTTOU ignored: it may set the terminal's mode and write, but
// every read fails with EIO. The returned child leads the session and exits
// with the editor's status (128 + signal when a signal ended it).
pid_t start_in_background_on_pty(Pty& pty) {
    EditorExec exec;
    pid_t leader = ::fork();
    if (leader < 0) throw std::runtime_error("fork failed");
    if (leader != 0) return leader;
    ::setsid();
    ::ioctl(pty.slave_fd(), TIOCSCTTY, 0);
    pid_t editor = ::fork();
    if (editor == 0) {
        ::setpgid(0, 0);
        ::signal(SIGTTIN, SIG_IGN);
        ::signal(SIGTTOU, SIG_IGN);
        exec.on_slave(pty.slave_fd());
    }
    int wstatus = 0;
    while (editor > 0 && ::waitpid(editor, &wstatus, 0) < 0 && errno == EINTR) {
    }
    ::_exit(editor > 0 ? exit_status(wstatus) : 127);
}

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(StartupE2e, HangUpEndsTheEditorWithStatus1) {
    auto pty = std::make_optional<Pty>(ROWS, COLS);
    pid_t pid = start_on_pty(*pty);
    pty->close_slave();
    VtScreen screen(ROWS, COLS);
    bool drawn = read_screen_until(*pty, screen, [&] { return shows_mode_line(screen); });
    pty.reset();  // closing the master hangs the terminal up
    EXPECT_TRUE(drawn) << screen.dump();
    EXPECT_EQ(wait_exit(pid, TIMEOUT_MS, poll_interval), 1);
}

TEST(StartupE2e, ReadErrorRestoresTheTerminalModeAndEndsWithStatus1) {
    Pty pty(ROWS, COLS);
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.slave_fd(), &before), 0);
    pid_t pid = start_in_background_on_pty(pty);
    VtScreen screen(ROWS, COLS);
    auto status = wait_exit(pid, TIMEOUT_MS, [&] { screen.feed(pty.read_available(10, 10)); });
    screen.feed(pty.read_available(50, 10));
    EXPECT_EQ(status, 1);
    // The first screen came, so raw mode had been set. The screen is left
    // as a normal exit leaves it: cursor on the bottom row, `te` sent.
    EXPECT_TRUE(shows_mode_line(screen)) << screen.dump();
    EXPECT_EQ(screen.cursor_row(), ECHO_ROW);
    EXPECT_EQ(screen.cursor_col(), 0);
    EXPECT_FALSE(screen.alt_screen());
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slave_fd(), &after), 0);
    EXPECT_TRUE(same_mode(before, after));
}

}  // namespace
}  // namespace qe::test
