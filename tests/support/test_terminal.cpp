/*
 * Writes termcap text to a file named after the process and points TERMCAP and TERM at it through
 * the caller's ScopedEnv; the files outlive that object and go at exit.
 */
#include "support/test_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace qe::test {

namespace {

// The files written by this process, removed when it exits.
std::set<std::string>& written_files() {
    static std::set<std::string> files;
    // The static initialiser registers the handler once. The set is constructed before that, so at
    // exit it is destroyed only after the handler has walked it.
    static const bool registered = [] {
        return std::atexit([] {
            for (const std::string& f : written_files()) std::remove(f.c_str());
        }) == 0;
    }();
    (void)registered;
    return files;
}

std::string write_descriptions(const std::string& termcap, const char* tag) {
    // Tag "harness-" in process 4711 gives /tmp/qe-test-termcap-harness-4711. Writing again with
    // the same tag replaces the file, and the set still holds its path once.
    std::string path = "/tmp/qe-test-termcap-" + std::string(tag) + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fputs(termcap.c_str(), f);
    std::fclose(f);
    written_files().insert(path);
    return path;
}

}  // namespace

std::string use_terminal_descriptions(ScopedEnv& env, const char* name, const std::string& termcap,
                                      const char* tag) {
    std::string path = write_descriptions(termcap, tag);
    env.set("TERMCAP", path).set("TERM", name);
    return path;
}

std::string terminal_test_name(const char* name) {
    std::string s = name;
    for (char& ch : s)
        if (ch == '-') ch = '_';
    return s;
}

std::string test_terminal_file() { return write_descriptions(TEST_TERMCAP, ""); }

std::string use_test_terminal(ScopedEnv& env, const char* name) {
    return use_terminal_descriptions(env, name, TEST_TERMCAP, "");
}

}  // namespace qe::test
