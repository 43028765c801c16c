// Memory and the steadiness of opening, each measure in processes of its own
// so that every one starts from a fresh heap:
//   open     a file of `MB` megabytes of ASCII lines of 70 bytes read `runs`
//            times, every run's time and peak shown, then the median;
//   per line files of a million lines of 1, 2, 3, 4 and 8 bytes: the memory
//            the read adds, per line, in all and over the text;
//   undo     the whole buffer (100 MB) upcased and the change undone: the
//            memory the change and the undo add, and the peak.
//
//   memory_bench [MB] [runs] [directory]   (defaults: 1024, 5, the temp directory)
//   memory_bench lines [directory]          (the per-line measures alone)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_editor.h"
#include "commands/region.h"
#include "commands/undo_command.h"
#include "core/editor.h"
#include "files/files.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qe;

// Resident and peak resident memory of this process, in bytes.
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long kb = -1;
    while (in >> key) {
        if (key == field) {
            in >> kb;
            break;
        }
        in.ignore(1 << 12, '\n');
    }
    return kb;
}
double rss_mb() { return static_cast<double>(status_kb("VmRSS:")) / 1024.0; }
double hwm_mb() { return static_cast<double>(status_kb("VmHWM:")) / 1024.0; }

void write_lines(const std::string& path, long bytes, int width) {
    std::ofstream out(path, std::ios::binary);
    std::string line(static_cast<std::size_t>(width), 'o');
    long lines = bytes / (width + 1);
    for (long i = 0; i < lines; ++i) {
        line[static_cast<std::size_t>(i % width)] = static_cast<char>('a' + i % 26);
        out << line << '\n';
    }
}

// Runs f in a child process; what it prints goes to the same output.
template <typename F>
void in_child(F f) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        f();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

void open_runs(const std::string& path, int mb, int runs) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        int fd[2];
        if (pipe(fd) != 0) return;
        in_child([&] {
            close(fd[0]);
            auto editor = bench::new_editor();
            auto t = Clock::now();
            read_file(*editor, path.c_str());
            double s = std::chrono::duration<double>(Clock::now() - t).count();
            std::printf("open %d MB  run %d  %.3f s  peak %.1f MB\n", mb, r + 1, s, hwm_mb());
            if (write(fd[1], &s, sizeof s) != sizeof s) _exit(1);
        });
        close(fd[1]);
        double s = 0;
        if (read(fd[0], &s, sizeof s) == sizeof s) times.push_back(s);
        close(fd[0]);
    }
    if (times.empty()) return;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("open %d MB  median %.3f s  slowest %.3f s  fastest %.3f s\n", mb, sorted[sorted.size() / 2],
                sorted.back(), sorted.front());
}

void per_line(const std::string& dir) {
    std::string path = dir + "/memory_bench_lines_" + std::to_string(getpid()) + ".txt";
    const long lines = 1000000;
    for (int width : {1, 2, 3, 4, 8}) {
        write_lines(path, lines * (width + 1), width);
        in_child([&] {
            auto editor = bench::new_editor();
            double before = rss_mb();
            read_file(*editor, path.c_str());
            double per = (rss_mb() - before) * 1048576.0 / lines;
            std::printf("per line  a million %d-byte lines  %.1f B a line  (%.1f B over the text)\n", width, per,
                        per - width);
        });
    }
    std::remove(path.c_str());
}

void undo_peak(const std::string& dir) {
    std::string path = dir + "/memory_bench_undo_" + std::to_string(getpid()) + ".txt";
    write_lines(path, 100 * 1000 * 1000, 70);
    in_child([&] {
        auto editor = bench::new_editor();
        Editor& ed = *editor;
        read_file(ed, path.c_str());
        double base = rss_mb();
        double base_peak = hwm_mb();
        Window* wp = ed.cw();
        wp->mark_line = ed.cb()->header->fwd;
        wp->mark_offset = 0;
        wp->dot_line = ed.cb()->header;
        wp->dot_offset = 0;
        undo_command_start(ed);
        auto t = Clock::now();
        upcase_region(ed, 0, 1);
        double up_s = std::chrono::duration<double>(Clock::now() - t).count();
        double after_change = rss_mb();
        double change_peak = hwm_mb();
        ed.core.last_command = ed.core.this_command;
        ed.core.this_command = 0;
        undo_command_start(ed);
        t = Clock::now();
        undo(ed, 0, 1);
        double undo_s = std::chrono::duration<double>(Clock::now() - t).count();
        std::printf("undo  upcase of 100 MB  %.2f s  +%.0f MB (peak +%.0f MB); undo %.2f s  +%.0f MB over the read "
                    "(peak +%.0f MB), +%.0f MB over the change\n",
                    up_s, after_change - base, change_peak - base_peak, undo_s, rss_mb() - base, hwm_mb() - base_peak,
                    rss_mb() - after_change);
    });
    std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "lines") {
        per_line(argc > 2 ? argv[2] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"));
        return 0;
    }
    int mb = argc > 1 ? std::atoi(argv[1]) : 1024;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::string dir = argc > 3 ? argv[3] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string path = dir + "/memory_bench_open_" + std::to_string(getpid()) + ".txt";
    write_lines(path, static_cast<long>(mb) << 20, 70);
    open_runs(path, mb, runs);
    std::remove(path.c_str());
    per_line(dir);
    undo_peak(dir);
    return 0;
}
