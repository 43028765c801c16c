// Running a program to its end with its output captured, for the
// end-to-end tests and the tmux harness.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qe::test {

struct Captured {
    std::optional<int> status;  // as exit_status gives it; nullopt: killed at the timeout
    std::string out;
    std::string err;
};

// A null-terminated array of pointers into strings, for spawn and exec.
std::vector<char*> c_strings(std::vector<std::string>& strings);

// The status as a shell reports it: the exit code, or 128 + the signal.
int exit_status(int wstatus);

// Runs argv (argv[0] is the program's path) with the environment env
// ("NAME=value" each) and standard input from /dev/null, capturing its
// standard output and error. Once the program has exited, what is left in
// the pipes is read without waiting: a process it started may hold them
// open. Throws std::runtime_error when it cannot be started.
Captured run_captured(std::vector<std::string> argv, std::vector<std::string> env, int timeout_ms);

// The pid of the one child of pid, once it has one (0 after 5 seconds).
int child_of(int pid);
// The state letter of a process (R running, S waiting, ...; '?' when gone).
char state_of(int pid);

}  // namespace qe::test
