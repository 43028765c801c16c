// Arbitrary terminal databases: the entry named "fz" is looked up (with
// continuation lines and tc references), the terminal is set up from it and
// every output primitive is driven, into a scripted terminal.
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/editor.h"
#include "terminal/termcap.h"
#include "terminal/terminal.h"

namespace {

// The database file, one per process.
const std::string& database() {
    static const std::string path = [] {
        std::string p = "/tmp/qe-termcap-fuzz-" + std::to_string(::getpid());
        ::setenv("TERMCAP", p.c_str(), 1);
        ::setenv("TERM", "fz", 1);
        return p;
    }();
    return path;
}

void drive(qe::Editor& ed) {
    qe::TermState& t = ed.term;
    qe::term_move(ed.term, 3, 7);
    qe::term_move(ed.term, t.rows - 1, t.cols - 1);
    qe::term_erase_line(ed.term);
    qe::term_erase_page(ed.term);
    qe::term_set_colour(ed.term, qe::COLOUR_MODE);
    qe::term_set_colour(ed.term, qe::COLOUR_TEXT);
    // Rows are inserted and deleted only on terminals that can.
    if (t.insdel || (t.cs && t.sr)) qe::ttinsl(ed.term, 0, t.rows - 2, 2 < t.rows - 1 ? 2 : 1);
    if (t.insdel || t.cs) qe::ttdell(ed.term, 0, t.rows - 2, 1);
    qe::term_reset_region(ed.term);
    qe::term_finish(ed.term);
    qe::ttflush(ed.term);
}

// The reader stops the program on two faults of a database by design
// ("unexpected eof", "tcbuf too long"), and the set-up refuses a terminal it
// cannot use; a child looks the entry up and sets the terminal up first,
// and an input it ends on is not a finding.
bool setup_returns() {
    pid_t pid = ::fork();
    if (pid == 0) {
        // Runs before the fuzzer's own exit handler, which would report it.
        std::atexit([] { ::_exit(1); });
        auto ed = std::make_unique<qe::Editor>();
        ed->term.scripted = true;
        char entry[qe::TERMCAP_ENTRY_SIZE];
        if (qe::termcap_entry(ed->term.termcap, entry, "fz") == 1) qe::term_setup(ed->term);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    if (WIFSIGNALED(status)) return true;  // a crash: the parent runs into it and reports it
    return WEXITSTATUS(status) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = database();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    if (!setup_returns()) return 0;
    auto ed = std::make_unique<qe::Editor>();
    ed->term.scripted = true;
    char entry[qe::TERMCAP_ENTRY_SIZE];
    if (qe::termcap_entry(ed->term.termcap, entry, "fz") != 1) return 0;
    qe::term_setup(ed->term);
    drive(*ed);
    return 0;
}
