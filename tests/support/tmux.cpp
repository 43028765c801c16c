#include "support/tmux.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/process.h"

extern char** environ;

namespace qe::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Polls cond every kPollInterval until it holds or timeout_ms passes.
template <typename Cond>
bool wait_until(Cond cond, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (cond()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string find_tmux() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (true) {
        auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/tmux";
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

const std::string& tmux_path() {
    static const std::string path = find_tmux();
    return path;
}

// On tmux's command line an argument ending in ';' ends the command; a
// backslash before that ';' makes it literal (tmux removes the backslash).
std::string escape_arg(std::string arg) {
    if (!arg.empty() && arg.back() == ';') arg.insert(arg.size() - 1, "\\");
    return arg;
}

// Separator between commands in one tmux invocation.
const std::string kSep = ";";

// tmux expands formats in -c start directories; '##' is a literal '#'.
std::string escape_format(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '#') out += '#';
    }
    return out;
}

// Environment for the tmux client (and the server it starts): ours
// without the variables that would tie it to an enclosing tmux.
std::vector<std::string> client_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=")) continue;
        env.emplace_back(v);
    }
    return env;
}

// Runs tmux with args (already escaped), capturing stdout and stderr.
Captured run_tmux(const std::vector<std::string>& args, int timeout_ms = 10000) {
    const std::string& exe = tmux_path();
    if (exe.empty()) throw std::runtime_error("tmux is not installed");
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    Captured r = run_captured(argv, client_environment(), timeout_ms);
    if (!r.status) throw std::runtime_error("tmux command timed out");
    return r;
}

std::string describe(const std::vector<std::string>& args) {
    std::string s = "tmux";
    for (const auto& a : args) s += " '" + a + "'";
    return s;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// State letter and process group of a process from /proc/<pid>/stat.
struct ProcStat {
    char state = 0;
    int pgrp = -1;
};

// Reads a small file with plain read(2): /proc files of a process that
// just ended fail with ESRCH, which std::ifstream would turn into an
// exception from its stream buffer.
std::optional<std::string> read_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buf[1024];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) content.append(buf, static_cast<size_t>(n));
    ::close(fd);
    if (n < 0) return std::nullopt;
    return content;
}

std::optional<ProcStat> read_proc_stat(const std::string& pid) {
    auto text = read_file("/proc/" + pid + "/stat");
    if (!text) return std::nullopt;
    const std::string& content = *text;
    auto paren = content.rfind(')');  // the command name may hold spaces
    if (paren == std::string::npos) return std::nullopt;
    std::istringstream rest(content.substr(paren + 1));
    ProcStat st;
    int ppid = 0;
    if (!(rest >> st.state >> ppid >> st.pgrp)) return std::nullopt;
    return st;
}

bool running(const ProcStat& st) { return st.state != 'Z' && st.state != 'X'; }

// Alive means running: a zombie nobody reaps counts as gone (PID 1 in a
// container does not always reap orphans).
bool process_alive(int pid) {
    if (pid <= 0) return false;
    if (!std::filesystem::exists("/proc/self/stat")) return ::kill(pid, 0) == 0;
    auto st = read_proc_stat(std::to_string(pid));
    return st && running(*st);
}

// Whether any running process is in process group pgid.
bool group_alive(int pgid) {
    if (pgid <= 0) return false;
    if (!std::filesystem::exists("/proc/self/stat")) return ::kill(-pgid, 0) == 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto st = read_proc_stat(name);
        if (st && st->pgrp == pgid && running(*st)) return true;
    }
    return false;
}

// Runs the program as a child and records its exit status in the file
// named by $1, because tmux does not always report the status of a pane
// whose process exits. Caught INT and QUIT keep the wrapper alive when a
// cooked-mode ^C or ^\ reaches the whole process group; the program
// itself gets the default handling back on exec.
constexpr const char* kWrapper =
    "trap : INT QUIT\n"
    "status_file=$1\n"
    "shift\n"
    "\"$@\"\n"
    "s=$?\n"
    "echo \"$s\" >\"$status_file\"\n"
    "exit \"$s\"\n";

std::string make_temp_dir() {
    // Unix socket paths are limited to about 100 bytes, so a long TMPDIR
    // is not used.
    std::string base = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && *t && std::strlen(t) < 60) base = t;
    std::string templ = base + "/qe-tmux-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        templ = "/tmp/qe-tmux-XXXXXX";
        if (!::mkdtemp(templ.data()))
            throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    }
    return templ;
}

}  // namespace

bool tmux_available() { return !tmux_path().empty(); }

TmuxSession::Env TmuxSession::base_environment() const {
    Env base{{"TERM", "tmux-256color"}, {"HOME", dir_ + "/home"}};
    if (const char* v = std::getenv("PATH")) base["PATH"] = v;
    return base;
}

bool process_running(int pid) { return process_alive(pid); }

TmuxSession::TmuxSession(std::vector<std::string> argv, int rows, int cols, Env env,
                         std::string cwd)
    : rows_(rows), cols_(cols) {
    if (argv.empty()) throw std::invalid_argument("TmuxSession: empty argv");
    if (rows <= 0 || cols <= 0) throw std::invalid_argument("TmuxSession: bad size");
    if (!tmux_available()) throw std::runtime_error("tmux is not installed");

    dir_ = make_temp_dir();
    socket_ = dir_ + "/sock";
    status_file_ = dir_ + "/status";
    ::mkdir((dir_ + "/home").c_str(), 0700);

    // The program runs under env -i with the base and the case's
    // variables only: nothing leaks in from the test process (a TERMCAP
    // set by an earlier test) or from tmux (its TERM, TMUX, TMUX_PANE).
    // No locale unless a case names one: the terminal codes follow it.
    Env full = base_environment();
    for (auto& [name, value] : env) full[name] = value;
    std::vector<std::string> command{"/bin/sh", "-c", kWrapper, "qe-wrapper", status_file_,
                                     "env", "-i"};
    for (const auto& [name, value] : full)
        if (value) command.push_back(name + "=" + *value);
    command.insert(command.end(), argv.begin(), argv.end());

    // One invocation: the options are set before the session exists, so
    // the pane stays even if the program exits at once. An empty
    // remain-on-exit-format keeps tmux from writing "Pane is dead" into
    // the pane, which would scroll the program's last screen.
    std::vector<std::string> args{"-u", "-f", "/dev/null", "-S", socket_,
                                  "set-option", "-g", "remain-on-exit", "on", kSep,
                                  "set-option", "-g", "remain-on-exit-format", "", kSep,
                                  "new-session", "-d", "-P", "-F", "#{pane_id} #{pane_pid} #{pid}",
                                  "-s", "qe", "-x", std::to_string(cols), "-y",
                                  std::to_string(rows)};
    if (!cwd.empty()) args.insert(args.end(), {"-c", escape_format(cwd)});
    args.push_back("--");
    // With more than one word tmux runs the command directly, no shell.
    for (auto& word : command) args.push_back(escape_arg(word));

    Captured r;
    try {
        r = run_tmux(args);
    } catch (...) {
        shutdown();
        throw;
    }
    std::istringstream info(r.out);
    if (r.status != 0 || !(info >> pane_ >> pane_pid_ >> server_pid_)) {
        shutdown();
        throw std::runtime_error("cannot start tmux session: " + describe(args) + ": " +
                                 r.err + r.out);
    }
}

TmuxSession::~TmuxSession() { shutdown(); }

void TmuxSession::shutdown() noexcept {
    if (!socket_.empty()) {
        try {
            run_tmux({"-S", socket_, "kill-server"}, 5000);
        } catch (...) {
        }
        // kill-server hangs up the pane; make sure nothing outlives us.
        if (!wait_until([&] { return !process_alive(server_pid_); }, 2000)) {
            ::kill(server_pid_, SIGKILL);
            wait_until([&] { return !process_alive(server_pid_); }, 1000);
        }
        // The pane's process leads its own session and process group,
        // which the program shares.
        if (!wait_until([&] { return !group_alive(pane_pid_); }, 2000)) {
            ::kill(-pane_pid_, SIGKILL);
            wait_until([&] { return !group_alive(pane_pid_); }, 1000);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    socket_.clear();
    dir_.clear();
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) {
    std::vector<std::string> full{"-u", "-S", socket_};
    for (const auto& a : args) full.push_back(escape_arg(a));
    Captured r = run_tmux(full);
    if (r.status != 0)
        throw std::runtime_error(describe(full) + " failed: " + r.err + r.out);
    return r.out;
}

void TmuxSession::send_keys(std::string_view text) {
    if (text.empty()) return;
    tmux({"send-keys", "-t", pane_, "-l", "--", std::string(text)});
}

void TmuxSession::send_key(const std::string& name) {
    tmux({"send-keys", "-t", pane_, "--", name});
}

std::vector<std::string> TmuxSession::screen() {
    return split_lines(tmux({"capture-pane", "-p", "-t", pane_}));
}

std::string TmuxSession::screen_text() {
    std::string joined;
    auto lines = screen();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

std::pair<int, int> TmuxSession::cursor() {
    std::istringstream in(tmux({"display-message", "-p", "-t", pane_,
                                "#{cursor_y} #{cursor_x}"}));
    int row = -1, col = -1;
    if (!(in >> row >> col)) throw std::runtime_error("cannot read the cursor position");
    return {row, col};
}

bool TmuxSession::wait_for(
    const std::function<bool(const std::vector<std::string>&)>& pred, int timeout_ms) {
    return wait_until([&] { return pred(screen()); }, timeout_ms);
}

bool TmuxSession::wait_for_text(std::string_view needle, int timeout_ms) {
    return wait_for(
        [&](const std::vector<std::string>& rows) {
            for (const auto& row : rows)
                if (row.find(needle) != std::string::npos) return true;
            return false;
        },
        timeout_ms);
}

bool TmuxSession::wait_for_rows(const std::vector<std::string>& expected, int timeout_ms) {
    return wait_for(
        [&](const std::vector<std::string>& rows) {
            for (std::size_t i = 0; i < expected.size(); ++i)
                if (i >= rows.size() || rows[i] != expected[i]) return false;
            return true;
        },
        timeout_ms);
}

std::optional<int> TmuxSession::exit_status() {
    // The fields are bracketed so that an empty one still splits cleanly.
    std::string out = tmux({"display-message", "-p", "-t", pane_,
                            "#{pane_dead}[#{pane_dead_status}][#{pane_dead_signal}]"});
    // A dead pane has read all the program's output, and the wrapper has
    // written the status before it exited.
    if (!out.starts_with("1")) return std::nullopt;
    std::string recorded = read_file(status_file_).value_or("");
    if (!recorded.empty() && recorded.back() == '\n') return std::stoi(recorded);
    // No record: the wrapper itself was killed; use what tmux knows.
    auto field = [&](size_t from) -> std::pair<std::optional<int>, size_t> {
        size_t open = out.find('[', from);
        size_t close = open == std::string::npos ? open : out.find(']', open);
        if (close == std::string::npos) return {std::nullopt, out.size()};
        std::string digits = out.substr(open + 1, close - open - 1);
        if (digits.empty()) return {std::nullopt, close};
        return {std::stoi(digits), close};
    };
    auto [status, after_status] = field(0);
    if (status) return status;
    if (auto sig = field(after_status).first) return 128 + *sig;
    return -1;
}

std::optional<int> TmuxSession::wait_exit(int timeout_ms) {
    std::optional<int> status;
    wait_until([&] { return (status = exit_status()).has_value(); }, timeout_ms);
    return status;
}

bool row_has(const std::vector<std::string>& rows, int r, const std::string& text) {
    return r < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(r)].find(text) != std::string::npos;
}

void switch_to(TmuxSession& s, const std::string& buffer) {
    s.send_key("C-x");
    s.send_key("b");
    ASSERT_TRUE(s.wait_for_text("Switch to buffer")) << s.screen_text();
    s.send_keys(buffer);
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) { return row_has(rows, 22, "Qe: " + buffer); }))
        << s.screen_text();
}

}  // namespace qe::test
