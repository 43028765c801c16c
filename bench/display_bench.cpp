// Times the display update on large screens, printing the bytes sent and
// the time per update and per cell, for three sizes so that the growth with
// the number of cells shows:
//   - every row changed: a character inserted near the start of every line
//     of a full window (the terminal can insert characters), then deleted;
//   - every row rewritten: each line's text replaced by other text;
//   - a page scrolled: scroll-up and scroll-down over a long buffer;
//   - one line of 1, 10 and 100 MB on an 80 x 24 screen: a character typed
//     at its start, in its middle and at its end, and a page scrolled in its
//     middle (the time should not grow with the line).
//
//   display_bench [updates]   (default 40 of each)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_editor.h"
#include "commands/motion.h"
#include "core/editor.h"
#include "display/display.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qe;

std::string line_text(int i, int width) {
    std::string t;
    while (static_cast<int>(t.size()) < width) t += "word" + std::to_string(i) + ' ';
    t.resize(static_cast<std::size_t>(width));
    return t;
}

struct Figures {
    double ms = 0;
    std::size_t bytes = 0;
};

// Runs `change` then an update, `updates` times.
template <class Change>
Figures time_updates(Editor& ed, int updates, Change change) {
    ed.term.captured.clear();
    double ms = 0;
    for (int u = 0; u < updates; ++u) {
        change(u);
        auto t = Clock::now();
        display_update(ed);
        ms += std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
    return {ms / updates, ed.term.captured.size() / static_cast<std::size_t>(updates)};
}

void report(const char* what, int rows, int cols, const Figures& f) {
    double cells = static_cast<double>(rows) * cols;
    std::printf("  %-28s %9zu bytes  %8.3f ms  %7.1f ns/cell\n", what, f.bytes, f.ms, f.ms * 1e6 / cells);
}

void run(int rows, int cols, int updates) {
    auto edp = bench::new_editor();
    Editor& ed = *edp;
    ed.term.scripted_rows = rows;
    ed.term.scripted_cols = cols;
    term_resize(ed.term);
    ed.cw()->rows = static_cast<int16_t>(rows - 2);
    Buffer* bp = ed.cb();
    int lines = rows * 4;
    for (int i = 0; i < lines; ++i) buffer_append_line(ed, bp, line_text(i, cols - 6).c_str());
    Window* wp = ed.cw();
    wp->top_line = wp->dot_line = bp->first_line();
    wp->dot_offset = 0;
    wp->flags |= wflag::FULL;
    ed.display.full_redraw = true;
    display_update(ed);
    std::printf("%d x %d screen (%d cells), updates of %d text rows:\n", cols, rows, rows * cols, rows - 2);

    // Every row of the window: one character in at column 3, then out again.
    auto each_line = [&](auto edit) {
        Line* lp = wp->top_line;
        for (int r = 0; r < wp->rows && lp != bp->header; ++r) {
            wp->dot_line = lp;
            wp->dot_offset = 3;
            edit();
            lp = wp->dot_line->fwd;  // an edit may move the line
        }
        wp->dot_line = wp->top_line;
        wp->dot_offset = 0;
        wp->flags |= wflag::FULL;
    };
    report("every row, a char in/out", rows, cols, time_updates(ed, updates, [&](int u) {
               each_line([&] { u % 2 == 0 ? linsert(ed, 1, 'X') : ldelete(ed, 1, 0); });
           }));
    report("every row rewritten", rows, cols, time_updates(ed, updates, [&](int u) {
               each_line([&] {
                   ldelete(ed, wp->dot_line->used() - 3, 0);
                   for (char c : line_text(u * 7 + 3, cols - 9)) linsert(ed, 1, c);
               });
           }));
    report("a page scrolled", rows, cols, time_updates(ed, updates, [&](int u) {
               if (u % 4 < 2) scroll_up(ed, 0, 1);
               else scroll_down(ed, 0, 1);
           }));
}

void long_line(int mb, int updates) {
    auto edp = bench::new_editor();
    Editor& ed = *edp;
    ed.term.scripted_rows = 24;
    ed.term.scripted_cols = 80;
    term_resize(ed.term);
    ed.cw()->rows = 22;
    Buffer* bp = ed.cb();
    std::string text;
    for (int i = 0; static_cast<long>(text.size()) < (static_cast<long>(mb) << 20); ++i) text += "word" + std::to_string(i) + ' ';
    buffer_append_line(ed, bp, "before");
    buffer_append_line(ed, bp, text.c_str());
    buffer_append_line(ed, bp, "after");
    Window* wp = ed.cw();
    Line* lp = bp->first_line()->fwd;
    int n = lp->used();
    auto t0 = Clock::now();
    int rows = line_screen_rows(lp, 80);
    double walk_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::printf("a line of %d MB (%d rows) on 80 x 24; one walk over the whole line takes %.1f ms:\n", mb, rows, walk_ms);
    for (auto [what, at] : {std::pair{"typed at the start", 0}, std::pair{"typed in the middle", n / 2},
                            std::pair{"typed at the end", n}}) {
        wp->dot_line = lp = bp->first_line()->fwd;
        wp->dot_offset = at;
        wp->flags |= wflag::REFRAME;
        display_update(ed);
        report(what, 24, 80, time_updates(ed, updates, [&](int u) {
                   if (u % 2 == 0) {
                       linsert(ed, 1, 'X');
                   } else {
                       wp->dot_offset -= 1;
                       ldelete(ed, 1, 0);
                   }
               }));
    }
    wp->dot_line = bp->first_line()->fwd;
    wp->dot_offset = n / 2;
    wp->flags |= wflag::REFRAME;
    display_update(ed);
    report("a page scrolled", 24, 80, time_updates(ed, updates, [&](int u) {
               if (u % 4 < 2) scroll_up(ed, 0, 1);
               else scroll_down(ed, 0, 1);
           }));
}

}  // namespace

int main(int argc, char** argv) {
    int updates = argc > 1 ? std::atoi(argv[1]) : 40;
    if (updates <= 0) updates = 40;
    for (auto [rows, cols] : {std::pair{40, 125}, std::pair{80, 250}, std::pair{160, 500}}) run(rows, cols, updates);
    for (int mb : {1, 10, 100}) long_line(mb, updates);
    return 0;
}
