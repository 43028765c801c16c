/*
 * Drives a real editor in the test's own process and checks its screen from outside. The editor
 * reads and writes the slave end of a pty, while the test types and reads at the master end.
 * Output goes through update(), where the display code writes, and then collect(), which replays
 * the bytes into the emulator and keeps them for sent(). The checks compare the emulator with the
 * editor's display state as of the last collection, so changes made through insert() or move_dot()
 * show up only after another update().
 */
#include "commands/motion.h"
#include "japanese/kanji.h"
#include "support/screen_harness.h"

#include <poll.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "codecs/chars.h"
#include "codecs/unicode.h"
#include "support/editor_fixture.h"
#include "support/iconv_converter.h"
#include "support/test_terminal.h"
#include "text/line.h"

namespace qe::test {

namespace {

// Written to the slave after the editor's output: once it has come out of
// the master, everything the editor wrote before it has too.
constexpr std::string_view SYNC = "\x1b_qe-sync\x1b\\";

constexpr int TIMEOUT_MS = 5000;

}  // namespace

ScreenHarness::ScreenHarness(const char* terminal, int rows, int cols, const char* termcap)
    : pty_(rows, cols), screen_(rows, cols), ed_(std::make_unique<Editor>()) {
    // The environment has to be in place before screen_init, because the editor's terminal set-up
    // takes its description from TERM and TERMCAP.
    if (termcap) use_terminal_descriptions(env_, terminal, termcap, "harness-");
    else use_test_terminal(env_, terminal);
    ed_->term.in_fd = ed_->term.out_fd = pty_.slave_fd();
    screen_init(*ed_);
    edinit(*ed_);
    // Collects the start-up output together with the first drawing, so that after a test's own
    // update() sent() holds only what came later.
    update();
}

// The body runs before the members are destroyed, so the pty is still there for term_close; env_,
// declared first, is restored last.
ScreenHarness::~ScreenHarness() { term_close(ed_->term); }

void ScreenHarness::use_utf8() {
    ed_->kanji.display_code = KANJI_UTF8;
    // What is already on the screen was sent in the former code, so an update of the differences
    // alone would leave it standing.
    ed_->display.full_redraw = true;
    screen_.set_utf8(true);
}

// The characters come from iconv, the widths from the editor's table.
std::string ScreenHarness::shown(std::string_view row_bytes) const {
    if (ed_->kanji.display_code != KANJI_UTF8) return std::string(row_bytes);
    Converter to_utf8("EUC-JP", "UTF-8");
    std::string out;
    // A row holds one byte per column. For example 0x41 0xA4 0xA2 gives "A" and then one two-cell
    // character: the pair is converted together, and the extra ++i steps over its second byte.
    for (std::size_t i = 0; i < row_bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(row_bytes[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (!chars::is_kanji(c) || i + 1 == row_bytes.size()) {
            out += '?';
        } else {
            std::string ch;
            if (!to_utf8.run(std::string(row_bytes.substr(i, 2)), &ch)) ch = "\xe3\x80\x93";
            uint32_t cp = 0;
            utf8_char(reinterpret_cast<const unsigned char*>(ch.data()), static_cast<int>(ch.size()), &cp);
            out += ch;
            // A pair takes two columns in the row, so a character that is one cell wide gets a
            // blank to keep later columns aligned.
            if (unicode_cells(cp) == 1) out += ' ';
            ++i;
        }
    }
    return out;
}

void ScreenHarness::collect() {
    // Bytes still in the editor's own buffer would otherwise follow the marker and be missed by
    // this collection.
    ttflush(ed_->term);
    if (write(pty_.slave_fd(), SYNC.data(), SYNC.size()) != static_cast<ssize_t>(SYNC.size()))
        throw std::runtime_error("cannot write to the pty");
    std::string out = pty_.read_until([](const std::string& s) { return s.ends_with(SYNC); }, TIMEOUT_MS);
    if (!out.ends_with(SYNC))
        throw std::runtime_error("the editor's output did not arrive");
    // The marker is cut off first, so neither the emulator nor sent() sees it.
    out.resize(out.size() - SYNC.size());
    screen_.feed(out);
    sent_ = std::move(out);
}

void ScreenHarness::update() {
    display_update(*ed_);
    collect();
}

// The caller gives the number of commands that the keys make up. Collection happens once, at the
// end, so sent() also covers the updates made inside the steps. Empty keys run into the timeout
// unless input is already waiting.
void ScreenHarness::command(std::string_view keys, int commands) {
    pty_.write_master(keys);
    // Raw mode makes the keys readable at once; a terminal left in line mode
    // would hold them back, and the test fails instead of hanging.
    pollfd p{pty_.slave_fd(), POLLIN, 0};
    if (poll(&p, 1, TIMEOUT_MS) != 1) throw std::runtime_error("the keys did not reach the editor");
    for (int i = 0; i < commands; ++i) command_loop_step(*ed_);
    update();
}

bool ScreenHarness::standout_row(int r) const {
    for (int c = 0; c < screen_.cols(); ++c)
        if (!screen_.standout(r, c)) return false;
    return true;
}

::testing::AssertionResult ScreenHarness::shows_virtual_screen() const {
    const Editor& ed = *ed_;
    const DisplayState& d = ed.display;
    int W = ed.term.cols;
    // The last row is left out: with 24 rows, rows 0 to 22 are compared.
    for (int r = 0; r < ed.term.rows - 1; ++r) {
        const ScreenRow& v = d.virt[r];
        std::string want = shown(std::string_view(reinterpret_cast<const char*>(v.text.data()), static_cast<std::size_t>(W)));
        if (screen_.row_text(r) != want)
            return ::testing::AssertionFailure() << "row " << r << " shows \"" << screen_.row_text(r) << "\", the display has \""
                                                 << want << "\"\n" << screen_.dump();
        // Standout goes by whole rows: a COLOUR_MODE row needs it in every column, and other rows
        // may have it in none.
        for (int c = 0; c < W; ++c)
            if (screen_.standout(r, c) != (v.colour == COLOUR_MODE))
                return ::testing::AssertionFailure() << "standout of row " << r << " column " << c << " is wrong\n" << screen_.dump();
    }
    if (screen_.cursor_row() != d.cursor_row || screen_.cursor_col() != d.cursor_col)
        return ::testing::AssertionFailure() << "cursor at " << screen_.cursor_row() << "," << screen_.cursor_col()
                                             << ", the display has " << d.cursor_row << "," << d.cursor_col << "\n" << screen_.dump();
    if (!screen_.unknown().empty())
        return ::testing::AssertionFailure() << "not understood: " << screen_.unknown().front() << "\n" << screen_.dump();
    return ::testing::AssertionSuccess();
}

void ScreenHarness::insert(std::string_view text) {
    for (char c : text) {
        // The cast keeps bytes from 0x80 up positive; as a signed char 0xA4 would arrive as -92.
        if (c == '\n') split_line(*ed_);
        else linsert(*ed_, 1, static_cast<unsigned char>(c));
    }
}

void ScreenHarness::set_text(std::string_view text) { set_buffer_text(*ed_, text); }

// Line n must exist, since the walk does not look for the end of the buffer; 0 gives the first
// line.
Line* ScreenHarness::line(int n) const {
    Line* lp = ed_->cb()->first_line();
    while (n-- > 0) lp = lp->fwd;
    return lp;
}

void ScreenHarness::move_dot(int n, int offset) {
    Window* wp = ed_->cw();
    wp->dot_line = line(n);
    wp->dot_offset = static_cast<int>(offset);
    wp->flags |= wflag::MOVED;
}

// A match anywhere in the bytes is enough. The pattern is an ECMAScript expression, so the "[" of
// an escape sequence must be escaped.
bool sends(const std::string& bytes, const char* pattern) { return std::regex_search(bytes, std::regex(pattern)); }

}  // namespace qe::test
