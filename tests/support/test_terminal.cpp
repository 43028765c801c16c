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
    static const bool registered = [] {
        return std::atexit([] {
            for (const std::string& f : written_files()) std::remove(f.c_str());
        }) == 0;
    }();
    (void)registered;
    return files;
}

}  // namespace

std::string use_terminal_descriptions(const char* name, const std::string& termcap, const char* tag) {
    std::string path = "/tmp/qe-test-termcap-" + std::string(tag) + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fputs(termcap.c_str(), f);
    std::fclose(f);
    written_files().insert(path);
    setenv("TERMCAP", path.c_str(), 1);
    setenv("TERM", name, 1);
    return path;
}

std::string terminal_test_name(const char* name) {
    std::string s = name;
    for (char& ch : s)
        if (ch == '-') ch = '_';
    return s;
}

std::string use_test_terminal(const char* name) { return use_terminal_descriptions(name, TEST_TERMCAP, ""); }

}  // namespace qe::test
