// Harness for end-to-end tests: runs a program inside a private tmux server,
// types keys into it, reads its screen and its exit status.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qe::test {

// The reason given for a test skipped because tmux is missing.
inline constexpr const char* kNoTmux = "tmux is not installed";

// True when a tmux executable is found on PATH.
bool tmux_available();

// True while process pid exists and is not a zombie.
bool process_running(int pid);

// Skips the current test when tmux is not installed.
#define QE_SKIP_WITHOUT_TMUX()                                   \
    do {                                                         \
        if (!::qe::test::tmux_available())                       \
            GTEST_SKIP() << ::qe::test::kNoTmux;             \
    } while (0)

class TmuxSession {
public:
    // Variables to set (value) or remove (nullopt) in the program's
    // environment. The program gets exactly these over a fixed base
    // (base_environment()), never what the test process happens to hold.
    using Env = std::map<std::string, std::optional<std::string>>;

    // PATH as the tests have it, HOME an empty directory of the session's
    // own (no start-up file of the user's runs), and TERM=tmux-256color as
    // a tmux pane has it (the editor knows it without a database).
    Env base_environment() const;

    // Starts argv (argv[0] looked up on PATH) in a detached rows x cols
    // pane of a new tmux server. An empty cwd means the current directory.
    // The pane stays after the program exits so that its last screen and
    // exit status can be read. Throws std::runtime_error on failure.
    explicit TmuxSession(std::vector<std::string> argv, int rows = 24,
                         int cols = 80, Env env = {}, std::string cwd = {});
    ~TmuxSession();

    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Types text literally, byte for byte.
    void send_keys(std::string_view text);
    // Presses one key given by its tmux name: "C-x", "Enter", "Escape",
    // "M-x", "Up", "F1", "BSpace", ...
    void send_key(const std::string& name);

    // The visible screen, one string per row (UTF-8; a wide character
    // takes one code point in the string but two columns on screen).
    // tmux strips trailing blanks from each row.
    std::vector<std::string> screen();
    std::string screen_text();  // rows joined with '\n'
    // Cursor position, zero-based (row, col).
    std::pair<int, int> cursor();

    // Polls the screen until pred holds or timeout_ms passes.
    bool wait_for(const std::function<bool(const std::vector<std::string>&)>& pred,
                  int timeout_ms = 5000);
    bool wait_for_text(std::string_view needle, int timeout_ms = 5000);
    // Waits until the first rows of the screen are exactly these.
    bool wait_for_rows(const std::vector<std::string>& expected, int timeout_ms = 5000);

    // Exit status once the program has ended and its output is on the
    // screen: 128 + signal number when a signal killed it, -1 when the
    // status is unknown (the pane's wrapper shell was killed). nullopt
    // while it still runs.
    std::optional<int> exit_status();
    std::optional<int> wait_exit(int timeout_ms = 5000);

    // Runs one tmux command against this session's server and returns
    // its standard output. Throws on a non-zero exit.
    std::string tmux(const std::vector<std::string>& args);

private:
    std::string dir_;     // private temp dir holding the socket
    std::string socket_;  // tmux -S path
    std::string status_file_;  // the program's exit status, once it ends
    std::string pane_;    // pane id, e.g. "%0"
    int server_pid_ = -1;
    int pane_pid_ = -1;   // a shell that runs the program as its child
    int rows_;
    int cols_;

    void shutdown() noexcept;
};

// Whether row r of a captured screen holds text.
bool row_has(const std::vector<std::string>& rows, int r, const std::string& text);

// C-x b to the named buffer, until the mode line above the echo line of a
// 24-row session names it.
void switch_to(TmuxSession& s, const std::string& buffer);

}  // namespace qe::test
