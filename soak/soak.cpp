// The soak: a long fixed-seed run of random keys into an editor with
// several buffers and windows on English and Japanese text, checking after
// every command the invariants of the fuzz targets and that the screen a
// terminal emulator shows equals the display's own image of it.
//
//   qe_soak [keys] [seed]   (defaults: 1000000, 1)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "invariants.h"
#include "key_driver.h"
#include "support/test_terminal.h"
#include "support/vt_screen.h"

namespace {

constexpr int ROWS = 24, COLS = 80;

// Keys weighted towards what users type: text of both kinds, motion,
// scrolling, killing and yanking, windows and buffers, arguments.
using namespace std::literals;
const std::string_view KEYS[] = {
    "a"sv, "b"sv, "x"sv, " "sv, "The "sv, "fox "sv, "\r"sv, "\t"sv, "\xa4\xa2"sv, "\xc6\xfc\xcb\xdc"sv, "\xa1\xa3"sv,
    "\x06"sv, "\x02"sv, "\x0e"sv, "\x10"sv, "\x01"sv, "\x05"sv, "\x1b<"sv, "\x1b>"sv, "\x1b" "f"sv, "\x1b" "b"sv,
    "\x16"sv, "\x1bv"sv, "\x0c"sv, "\x18" "2"sv, "\x18" "1"sv, "\x18o"sv, "\x18^"sv, "\x18" "0"sv, "\x1b\x16"sv,
    "\x04"sv, "\x7f"sv, "\x0b"sv, "\x19"sv, "\x00"sv, "\x17"sv, "\x1bw"sv, "\x1b" "d"sv, "\x14"sv, "\x0f"sv, "\x1bu"sv,
    "\x18" "b" "one\r"sv, "\x18" "b" "two\r"sv, "\x18" "b\r"sv, "\x18" "4b" "one\r"sv,
    "\x15"sv, "\x15" "3"sv, "\x1b" "5"sv, "\x1b-"sv, "\x07"sv,
};

const char* const TEXTS[] = {
    "English text on a line\nand another line\n\n",
    "\xa4\xb3\xa4\xec\xa4\xcf\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xca\xb8\xbe\xcf\xa4\xc7\xa4\xb9\n",
    "mixed \xc6\xfc\xcb\xdc and ASCII, a line long enough to wrap onto the next row of the screen "
    "and \xa4\xde\xa4\xc0 more \xa4\xde\xa4\xc0 more\n",
};

// The rows of the display's image of the terminal, text only.
std::string display_row(const qe::Editor& ed, int r) {
    const qe::ScreenRow& row = ed.display.phys[r];
    std::string s(reinterpret_cast<const char*>(row.text.data()), COLS);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace

int main(int argc, char** argv) {
    long keys = argc > 1 ? std::atol(argv[1]) : 1000000;
    unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
    qe::test::ScopedEnv env;
    qe::test::use_test_terminal(env);  // the terminal the emulator understands
    auto ed = std::make_unique<qe::Editor>();
    qe::check::editor_open(*ed, ROWS, COLS);
    qe::test::VtScreen screen(ROWS, COLS);
    // Three buffers of text, two of them in windows.
    for (const char* name : {"two", "one"}) {
        ed->term.script.insert(ed->term.script.end(), {0x18, 'b'});
        for (const char* c = name; *c; ++c) ed->term.script.push_back(static_cast<unsigned char>(*c));
        ed->term.script.push_back('\r');
        while (qe::check::keys_pending(*ed)) qe::check::drive_step(*ed);
        for (const char* t : TEXTS) qe::check::insert_text(*ed, t);
    }
    for (const char* t : TEXTS) qe::check::insert_text(*ed, t);

    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(KEYS) - 1);
    long sent = 0, commands = 0, mismatches = 0;
    auto start = std::chrono::steady_clock::now();
    while (sent < keys) {
        for (char k : KEYS[pick(random)]) {
            ed->term.script.push_back(static_cast<unsigned char>(k));
            ++sent;
        }
        while (qe::check::keys_pending(*ed)) {
            const char* name = qe::check::drive_step(*ed);
            ++commands;
            qe::check::require_invariants(*ed, name);
        }
        qe::display_update(*ed);
        screen.feed(ed->term.captured);
        ed->term.captured.clear();
        for (int r = 0; r < ROWS - 1; ++r) {
            if (screen.row_trimmed(r) == display_row(*ed, r)) continue;
            if (++mismatches <= 5)
                std::fprintf(stderr, "after %ld keys row %d shows \"%s\", the display holds \"%s\"\n", sent, r,
                             screen.row_trimmed(r).c_str(), display_row(*ed, r).c_str());
        }
    }
    if (std::getenv("QE_SOAK_SHOW"))
        for (int r = 0; r < ROWS; ++r) std::printf("%2d|%s\n", r, screen.row_trimmed(r).c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %ld keys, %ld commands, seed %u, %.1f s, %ld screen mismatches\n", sent, commands, seed, seconds,
                mismatches);
    return mismatches ? 1 : 0;
}
