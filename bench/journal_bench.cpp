// Times the journal of changes: 5,000 keys typed in the middle of a buffer
// read from a file of about 100 MB (1,400,000 lines of 70 bytes), with the
// journal off and on, each key run as the command loop runs it (the display
// updated after it). With the journal on, the keys come one at a time (the
// editor would wait after every key, where the journal is written at most
// every 50 ms) or in one burst (written every 300 keys); last, written
// after every key, which shows what one write costs. Shown: the cost per key
// and the longest key, and the visit (which takes the file's fingerprint
// when the journal is on). Last, the time to recover a journal of 100,000
// changes into the same file.
//
//   journal_bench [lines] [keys] [changes]   (defaults: 1400000, 5000, 100000)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_editor.h"
#include "app/commands.h"
#include "core/editor.h"
#include "files/files.h"
#include "files/journal.h"
#include "display/display.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qe;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

enum class Journal { Off, EveryKey, Burst, WriteEach };

// Visits the file with the dot in the middle of it; the visit's time.
double visit_middle(Editor& ed, const std::string& file, long lines) {
    auto t = Clock::now();
    read_file(ed, file.c_str());
    double ms = ms_since(t);
    Window* wp = ed.cw();
    Line* lp = ed.cb()->first_line();
    for (long i = 0; i < lines / 2; ++i) lp = lp->fwd;
    wp->dot_line = wp->top_line = lp;
    wp->dot_offset = 0;
    wp->flags |= wflag::FULL;
    display_update(ed);
    return ms;
}

// One key as the command loop runs it.
void key(Editor& ed, int c, Journal j) {
    ed.core.last_command = ed.core.this_command;
    ed.core.this_command = 0;
    key_sequence_reset(ed);
    key_sequence_add(ed, c);
    undo_command_start(ed);
    if (c == '\r') newline(ed, 0, 1);
    else self_insert_command(ed, 0, 1);
    undo_command_end(ed, ed.core.this_command & cmdflag::UNDO);
    journal_after_command(ed);
    if (j == Journal::EveryKey) journal_idle(ed);
    if (j == Journal::WriteEach) journal_flush(ed);
    display_update(ed);
}

struct Run {
    double visit_ms = 0;
    double first_ms = 0;
    double us_per_key = 0;
    double longest_ms = 0;
};

Run type_keys(const std::string& file, long lines, int keys, Journal j) {
    auto editor = bench::new_editor();
    Editor& ed = *editor;
    ed.journal.enabled = j != Journal::Off;
    Run r;
    r.visit_ms = visit_middle(ed, file, lines);
    const char* words = "the quick brown fox jumps over a lazy dog ";
    auto t = Clock::now();
    key(ed, words[0], j);
    r.first_ms = ms_since(t);
    auto all = Clock::now();
    for (int i = 1; i < keys; ++i) {
        auto k = Clock::now();
        key(ed, i % 60 == 0 ? '\r' : words[i % 42], j);
        r.longest_ms = std::max(r.longest_ms, ms_since(k));
    }
    r.us_per_key = ms_since(all) * 1000.0 / (keys - 1);
    return r;
}

// A process id that no process has now, for a journal left by a dead editor.
long dead_pid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

void recover(const std::string& file, long lines, long changes) {
    {
        auto editor = bench::new_editor();
        Editor& ed = *editor;
        ed.journal.pid = dead_pid();
        visit_middle(ed, file, lines);
        const char* words = "the quick brown fox jumps over a lazy dog ";
        for (long i = 0; i < changes; ++i) {
            if (i % 60 == 59) split_line(ed);
            else linsert(ed, 1, words[i % 42]);
            if (i % 1000 == 0) journal_flush(ed);
        }
        journal_flush(ed);
        journal_wait_written(ed);
        std::string kept = file + ".kept";
        std::filesystem::copy_file(journal_path_beside(file.c_str()), kept,
                                   std::filesystem::copy_options::overwrite_existing);
        editor.reset();  // its journal goes with it: put back as a crash leaves it
        std::filesystem::rename(kept, journal_path_beside(file.c_str()));
    }
    auto editor = bench::new_editor();
    Editor& ed = *editor;
    auto t = Clock::now();
    read_file(ed, file.c_str());
    double read_ms = ms_since(t);
    t = Clock::now();
    int s = recover_file(ed, 0, 1);
    double recover_ms = ms_since(t);
    std::printf("\nrecovering %ld changes: recover-file %8.0f ms (of which reading the file again %6.0f ms)%s\n",
                changes, recover_ms, read_ms, s == TRUE ? "" : " FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1400000;
    int keys = argc > 2 ? std::atoi(argv[2]) : 5000;
    long changes = argc > 3 ? std::atol(argv[3]) : 100000;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("journal_bench." + std::to_string(getpid()));
    std::filesystem::create_directory(dir);
    std::string path = (dir / "big.txt").string();
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (!out) return 1;
        std::string text(70, 'x');
        for (long i = 0; i < lines; ++i) std::fprintf(out, "%s\n", text.c_str());
        std::fclose(out);
    }
    std::printf("%d keys typed in the middle of a file of %ld lines (%.0f MB)\n", keys, lines, lines * 71.0 / 1e6);
    std::printf("%-34s %10s %12s %12s %12s\n", "journal", "visit", "first key", "per key", "longest");
    double off = 0;
    type_keys(path, lines, 2, Journal::Off);  // the file in the page cache for every run alike
    for (Journal j : {Journal::Off, Journal::EveryKey, Journal::Burst, Journal::WriteEach}) {
        Run r = type_keys(path, lines, keys, j);
        const char* name = j == Journal::Off        ? "off"
                           : j == Journal::EveryKey ? "on, keys one at a time"
                           : j == Journal::Burst    ? "on, a burst: written every 300"
                                                    : "on, written after every key";
        if (j == Journal::Off) off = r.us_per_key;
        std::printf("%-34s %7.0f ms %9.2f ms %9.2f us %9.2f ms", name, r.visit_ms, r.first_ms, r.us_per_key,
                    r.longest_ms);
        if (j != Journal::Off) std::printf("   %+5.1f %% per key", (r.us_per_key / off - 1) * 100);
        std::printf("\n");
    }
    recover(path, lines, changes);
    std::filesystem::remove_all(dir);
    return 0;
}
