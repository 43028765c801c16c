// Times kill-region over the whole buffer and the yank of it back, for
// buffers of 10 and 100 MB (lines of 70 bytes) read from a file, each run as
// the command loop runs a command (undo step started, flag words moved).
//
//   kill_bench [MB ...]   (defaults: 10 100)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_editor.h"
#include "commands/killing.h"
#include "commands/region.h"
#include "core/editor.h"
#include "files/files.h"
#include "text/kill_buffer.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qe;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The shift comes first: what the previous command left in this_command becomes last_command, and
// the next one starts from 0. Both calls in main come before the clock is read, so this work is
// not in the times.
void command_start(Editor& ed) {
    ed.core.last_command = ed.core.this_command;
    ed.core.this_command = 0;
    undo_command_start(ed);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::printf("%8s %12s %12s %12s\n", "MB", "kill ms", "yank ms", "same text");
    std::vector<int> sizes;
    for (int a = 1; a < argc; ++a) sizes.push_back(std::atoi(argv[a]));
    if (sizes.empty()) sizes = {10, 100};
    {
        for (int mb : sizes) {
            std::string path = dir + "/kill_bench_" + std::to_string(getpid()) + ".txt";
            {
                // The inner block closes the stream at its end, so the whole text is flushed
                // before read_file opens the path.
                std::ofstream out(path, std::ios::binary);
                std::string line(70, 'k');
                // A line is 70 bytes and a newline, and a megabyte here is 1,000,000 bytes: 10
                // gives 140845 lines, 9,999,995 bytes.
                long lines = static_cast<long>(mb) * 1000000 / 71;
                for (long i = 0; i < lines; ++i) {
                    line[static_cast<std::size_t>(i % 70)] = static_cast<char>('a' + i % 26);
                    out << line << '\n';
                }
            }
            // A new editor for each size, so no killed text or undo records carry over from the
            // size before.
            auto editor = bench::new_editor();
            Editor& ed = *editor;
            read_file(ed, path.c_str());
            std::remove(path.c_str());
            long before = 0;
            // The lines form a ring closed by the header, which holds no text and ends the walk.
            // The 1 stands for the newline; only this total is compared after the yank, not the
            // characters.
            for (Line* lp = ed.cb()->header->fwd; lp != ed.cb()->header; lp = lp->fwd) before += lp->used() + 1;

            Window* wp = ed.cw();
            wp->mark_line = ed.cb()->header->fwd;
            wp->mark_offset = 0;
            // The header as dot line means the end of the buffer, past the last line, so the
            // region from the mark takes in every line.
            wp->dot_line = ed.cb()->header;
            wp->dot_offset = 0;
            command_start(ed);
            auto t = Clock::now();
            kill_region(ed, 0, 1);
            double kill_ms = ms_since(t);
            command_start(ed);
            t = Clock::now();
            yank(ed, 0, 1);
            double yank_ms = ms_since(t);
            long after = 0;
            for (Line* lp = ed.cb()->header->fwd; lp != ed.cb()->header; lp = lp->fwd) after += lp->used() + 1;
            std::printf("%8d %12.1f %12.1f %12s\n", mb, kill_ms, yank_ms, after == before ? "yes" : "NO");
            std::fflush(stdout);
        }
    }
    return 0;
}
