// Times typing with and without the undo history: 5,000 characters typed at
// the end of a large buffer (default 1,400,000 lines of 70 bytes) and of a
// small one, each key run as the command loop runs it, then all of them
// undone. The first key in a large buffer made line by line numbers its
// line once from the top; it is shown on its own. Last, the whole buffer
// read from a file is deleted and the deletion undone.
//
//   undo_bench [lines] [keys]   (defaults: 1400000, 5000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_editor.h"
#include "app/commands.h"
#include "core/editor.h"
#include "files/files.h"
#include "display/display.h"
#include "text/kill_buffer.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qe;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string line_text(long i) {
    std::string text(70, 'x');
    text[static_cast<std::size_t>(i % 70)] = static_cast<char>('a' + i % 26);
    return text;
}

// The buffer's text: made line by line, or read from a file as visiting does.
void fill(Editor& ed, long lines, const char* file) {
    if (file) {
        read_file(ed, file);
    } else {
        for (long i = 0; i < lines; ++i) buffer_append_line(ed, ed.cb(), line_text(i).c_str());
    }
    Window* wp = ed.cw();
    wp->dot_line = ed.cb()->header->back;
    wp->dot_offset = wp->dot_line->used;
    wp->top_line = wp->dot_line;
}

// One key as the command loop runs it: flag words moved, step counted,
// self-insert-command called.
int key(Editor& ed, int c) {
    ed.core.last_command = ed.core.this_command;
    ed.core.this_command = 0;
    key_sequence_reset(ed);
    key_sequence_add(ed, c);
    undo_command_start(ed);
    return self_insert_command(ed, 0, 1);
}

struct Run {
    double first_ms = 0;
    double rest_us_per_key = 0;
    double undo_ms = 0;
    long steps = 0;
};

Run type_keys(long lines, int keys, bool history, const char* file) {
    auto editor = bench::new_editor();
    Editor& ed = *editor;
    fill(ed, lines, file);
    ed.cb()->undo.suspended = !history;
    const char* words = "the quick brown fox jumps over a lazy dog ";
    Run r;
    auto t = Clock::now();
    key(ed, words[0]);
    r.first_ms = ms_since(t);
    t = Clock::now();
    for (int i = 1; i < keys; ++i) {
        // A new line now and then keeps the line under its limit.
        if (i % 60 == 0) split_line(ed);
        key(ed, words[i % 42]);
    }
    r.rest_us_per_key = ms_since(t) * 1000.0 / (keys - 1);
    if (history) {
        r.steps = static_cast<long>(ed.cb()->undo.steps.size());
        t = Clock::now();
        ed.core.last_command = ed.core.this_command;
        ed.core.this_command = 0;
        undo_command_start(ed);
        int s = undo_steps(ed, static_cast<int>(r.steps));
        r.undo_ms = ms_since(t);
        Line* last = ed.cb()->header->back;
        bool back = file ? last->used == 0 : last->used == 70;  // a read file ends in an empty line
        if (s != TRUE || !back) std::printf("undo did not give the text back\n");
    }
    return r;
}

// Deletes the whole buffer read from file (without the kill buffer, whose
// growth by 8 KB steps would dominate), then undoes it.
void delete_everything(const char* file, bool history) {
    auto editor = bench::new_editor();
    Editor& ed = *editor;
    read_file(ed, file);
    Window* wp = ed.cw();
    long bytes_in_buffer = -1;
    for (Line* lp = ed.cb()->first_line(); lp != ed.cb()->header; lp = lp->fwd) bytes_in_buffer += lp->used + 1;
    kinsert(ed, 'k', 1);  // a kill buffer that is not empty takes no deletion
    ed.cb()->undo.suspended = !history;
    wp->dot_line = ed.cb()->first_line();
    wp->dot_offset = 0;
    undo_command_start(ed);
    auto t = Clock::now();
    ldelete(ed, bytes_in_buffer, 0);
    double kill_ms = ms_since(t);
    ed.core.last_command = ed.core.this_command;
    ed.core.this_command = 0;
    if (!history) {
        std::printf("\nthe whole read buffer deleted %8.0f ms without history\n", kill_ms);
        return;
    }
    undo_command_start(ed);
    t = Clock::now();
    int s = undo_steps(ed, 1);
    double undo_ms = ms_since(t);
    std::size_t bytes = ed.cb()->undo.bytes;
    bool back = s == TRUE && ed.cb()->first_line()->used == 70 && !ed.cb()->changed();
    std::printf("the whole read buffer deleted %8.0f ms, undone %8.0f ms, history then %zu MB%s\n", kill_ms, undo_ms,
                bytes >> 20, back ? "" : " (text not given back)");
}

}  // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1400000;
    int keys = argc > 2 ? std::atoi(argv[2]) : 5000;
    std::string path = (std::filesystem::temp_directory_path() / "undo_bench.txt").string();
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (!out) return 1;
        for (long i = 0; i < lines; ++i) std::fprintf(out, "%s\n", line_text(i).c_str());
        std::fclose(out);
    }
    std::printf("%d keys typed at the end of the buffer\n", keys);
    std::printf("%-34s %12s %16s %10s %12s\n", "buffer", "first key", "later keys", "steps", "undo all");
    struct Kind {
        long lines;
        const char* file;
    };
    for (Kind k : {Kind{10, nullptr}, Kind{lines, nullptr}, Kind{lines, path.c_str()}}) {
        for (bool history : {false, true}) {
            Run r = type_keys(k.lines, keys, history, k.file);
            char name[64];
            std::snprintf(name, sizeof name, "%ld lines %s, %s", k.lines, k.file ? "read" : "made",
                          history ? "history" : "no history");
            if (history)
                std::printf("%-34s %9.3f ms %11.3f us/key %10ld %9.2f ms\n", name, r.first_ms, r.rest_us_per_key, r.steps, r.undo_ms);
            else
                std::printf("%-34s %9.3f ms %11.3f us/key %10s %12s\n", name, r.first_ms, r.rest_us_per_key, "-", "-");
        }
    }
    delete_everything(path.c_str(), false);
    delete_everything(path.c_str(), true);
    std::remove(path.c_str());
    return 0;
}
