#include "support/test_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qe::test {

std::string use_test_terminal(const char* name) {
    std::string path = "/tmp/qe-test-termcap-" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fputs(TEST_TERMCAP, f);
    std::fclose(f);
    setenv("TERMCAP", path.c_str(), 1);
    setenv("TERM", name, 1);
    return path;
}

}  // namespace qe::test
