// Times fill-paragraph on one long paragraph and auto-fill while text is
// typed (pasted) into an auto-fill buffer, each at several sizes so that
// the growth with the size shows: the time per line or per character
// should stay flat. The text mixes English words and Japanese runs with
// kinsoku characters, from a fixed pseudo-random sequence.
//
//   fill_bench [lines] [characters] [repeats]   (defaults: 10000, 5000, 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/commands.h"
#include "codecs/chars.h"
#include "bench_editor.h"
#include "core/editor.h"
#include "files/file_names.h"
#include "japanese/fill.h"
#include "japanese/kanji.h"
#include "display/display.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Words of 2 to 9 letters, sometimes with a sentence end, and runs of 1 to
// 12 Japanese characters among which closing and opening marks.
class TextMaker {
public:
    std::string text(std::size_t bytes) {
        static const char* const kJapanese[] = {"\xA4\xA2", "\xA4\xAB", "\xB4\xC1", "\xBB\xFA", "\xA5\xAB",
                                               "\xA1\xA2", "\xA1\xA3", "\xA1\xD6", "\xA1\xD7", "\xA4\xC3"};
        std::string out;
        while (out.size() < bytes) {
            if (next() % 3) {
                for (unsigned n = 2 + next() % 8; n > 0; --n) out += static_cast<char>('a' + next() % 26);
                if (next() % 6 == 0) out += '.';
            } else {
                for (unsigned n = 1 + next() % 12; n > 0; --n) out += kJapanese[next() % 10];
            }
            out += ' ';
        }
        return out;
    }

private:
    unsigned next() { return (seed_ = seed_ * 1103515245u + 12345u) >> 8; }
    unsigned seed_ = 2024;
};

// A paragraph of `lines` lines of 40 to 100 bytes, then a blank line.
void fill_buffer(qe::Editor& ed, int lines) {
    TextMaker maker;
    qe::Buffer* bp = ed.cb();
    for (int i = 0; i < lines; ++i) {
        std::string line = maker.text(40 + static_cast<std::size_t>(i * 37 % 61));
        while (line.back() == ' ') line.pop_back();
        qe::buffer_append_line(ed, bp, line.c_str());
    }
    qe::buffer_append_line(ed, bp, "");
    qe::Window* wp = ed.cw();
    wp->dot_line = bp->header->fwd;
    wp->dot_offset = 0;
}

int count_lines(const qe::Buffer* bp) {
    int n = 0;
    for (const qe::Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd) ++n;
    return n;
}

double time_fill(int lines, int repeats, int* lines_after) {
    double best = 1e9;
    for (int r = 0; r < repeats; ++r) {
        auto ed = qe::bench::new_editor();
        fill_buffer(*ed, lines);
        auto t0 = Clock::now();
        int s = qe::fill_paragraph(*ed, 0, 1);
        best = std::min(best, seconds_since(t0));
        if (s != qe::TRUE) std::printf("fill-paragraph failed\n");
        *lines_after = count_lines(ed->cb());
    }
    return best;
}

// Types `chars` bytes into an auto-fill buffer in fill mode, through the key
// maps (SPC runs insert-with-wrap), with or without the display update of
// the command loop between keys.
double time_typing(int chars, int repeats, bool display, int* lines_after) {
    TextMaker maker;
    std::string typed = maker.text(static_cast<std::size_t>(chars));
    // Cut at a character boundary, never inside a 2-byte character.
    std::size_t cut = 0;
    while (cut < typed.size()) {
        std::size_t step = qe::chars::is_kanji(typed[cut]) ? 2 : 1;
        if (cut + step > static_cast<std::size_t>(chars)) break;
        cut += step;
    }
    typed.resize(cut);
    double best = 1e9;
    for (int r = 0; r < repeats; ++r) {
        auto ed = qe::bench::new_editor();
        qe::Buffer* bp = ed->cb();
        bp->modes[1] = &ed->keymaps.rows[static_cast<int>(qe::MapId::Fill)];
        bp->top_mode = 1;
        bp->flags |= qe::bflag::AUTOFILL;
        for (char c : typed) ed->term.script.push_back(static_cast<unsigned char>(c));
        auto t0 = Clock::now();
        while (!ed->term.script.empty() || ed->kanji.input_pending) {
            if (display) {
                qe::command_loop_step(*ed);
            } else {
                ed->core.last_command = ed->core.this_command;
                ed->core.this_command = 0;
                qe::execute_key_sequence(*ed);
            }
        }
        best = std::min(best, seconds_since(t0));
        *lines_after = count_lines(bp);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    int chars = argc > 2 ? std::atoi(argv[2]) : 5000;
    int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    std::printf("fill-paragraph, fill column 70 (best of %d)\n", repeats);
    for (int n : {lines, 2 * lines, 4 * lines}) {
        int after = 0;
        double s = time_fill(n, repeats, &after);
        std::printf("  %7d lines -> %7d lines  %9.2f ms  %7.3f us/line\n", n, after, s * 1e3, s * 1e6 / n);
    }
    for (bool display : {false, true}) {
        std::printf("auto-fill while typing, fill column 70, %s (best of %d)\n",
                    display ? "command loop with display update" : "keys through the key maps", repeats);
        for (int n : {chars, 2 * chars, 4 * chars}) {
            int after = 0;
            double s = time_typing(n, repeats, display, &after);
            std::printf("  %7d bytes -> %5d lines  %9.2f ms  %7.3f us/byte\n", n, after, s * 1e3, s * 1e6 / n);
        }
    }
    return 0;
}
