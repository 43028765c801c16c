/*
 * Runs a program with its output and error captured through two pipes under a time limit, and
 * looks up processes in /proc. run_captured() reads both pipes while the program runs, since a
 * program facing a full pipe would block and never exit. It then either drains what is left after
 * the exit or kills the program at the deadline.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace qe::test {

// The pointers go stale once the strings are changed or destroyed, so the vector must outlive
// their use.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
int exit_status(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

namespace {

// Appends what one read gives; false at end of file or on an error.
bool read_some(int fd, std::string& into) {
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    // An interrupted read, or one that finds nothing yet, is not the end, so the caller keeps the
    // descriptor and polls again.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

Captured run_captured(std::vector<std::string> argv, std::vector<std::string> env, int timeout_ms) {
    int out_pipe[2], err_pipe[2];
    // Close-on-exec leaves the program only the copies that dup2 makes on 1 and 2, not the pipes'
    // own descriptors.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
    pid_t pid = -1;
    // argv[0] is taken as a path, with no search through PATH. The temporary pointer arrays last
    // until the call returns.
    int rc = ::posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, c_strings(argv).data(), c_strings(env).data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }

    // Read while the program runs; once it has exited, take what is left
    // without waiting and stop.
    Captured c;
    int wstatus = 0;
    bool exited = false;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&c.out, &c.err};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!exited && std::chrono::steady_clock::now() < deadline) {
        // The short wait lets an exit be noticed within about 10 ms even when another process
        // holds the pipes open and silent.
        if (::poll(fds, 2, 10) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i)
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !read_some(fds[i].fd, *sinks[i]))
                fds[i].fd = -1;  // poll passes over it from now on
        exited = ::waitpid(pid, &wstatus, WNOHANG) == pid;
    }
    if (exited) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0) continue;
            ::fcntl(fds[i].fd, F_SETFL, O_NONBLOCK);
            char buf[4096];
            // Ends at end of file, or with EAGAIN when the pipe is empty but still open in some
            // other process.
            ssize_t got;
            while ((got = ::read(fds[i].fd, buf, sizeof buf)) > 0) sinks[i]->append(buf, static_cast<std::size_t>(got));
        }
        // Set only on this path, so a killed program leaves status empty while the output read so
        // far is kept.
        c.status = exit_status(wstatus);
    } else {
        ::kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait ends soon; it also reaps the process, which would
        // otherwise stay a zombie.
        while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return c;
}

int child_of(int pid) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        int child = 0;
        // A file that is missing or still empty fails here and is tried again; of several children
        // the first listed is taken.
        if (in >> child) return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

char state_of(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces and parentheses, so the last one counts: in
    // "42 (a) b) S 1" the state is the S two places after it.
    std::size_t paren = all.rfind(')');
    return paren == std::string::npos || paren + 2 >= all.size() ? '?' : all[paren + 2];
}

}  // namespace qe::test
