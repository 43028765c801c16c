// An editor on a pseudo-terminal: the real terminal code runs (raw mode, the
// window size, the writes), and everything the editor sends is read from the
// master side into a VtScreen, so a test can state what a user would see and
// compare it with the display's own images.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "support/pty.h"
#include "support/scoped_env.h"
#include "support/vt_screen.h"

namespace qe::test {

class ScreenHarness {
public:
    // `terminal` names an entry of the test descriptions (test_terminal.h),
    // or of `termcap` when that is given.
    explicit ScreenHarness(const char* terminal = "qetest", int rows = 24, int cols = 80,
                           const char* termcap = nullptr);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    Editor& ed() { return *ed_; }
    Pty& pty() { return pty_; }
    VtScreen& screen() { return screen_; }

    // Makes the display code UTF-8 and the emulator a UTF-8 terminal; the
    // whole screen is drawn again at the next update.
    void use_utf8();
    // What a terminal in the display code shows for the bytes of a virtual
    // row (in UTF-8: each 2-byte character as its character, padded to two
    // cells; the geta mark for a pair with no character; "?" for a lone
    // byte 0x80..0xFF).
    std::string shown(std::string_view row_bytes) const;

    // display_update, then what it sent goes to the emulator.
    void update();
    // Applies everything the editor wrote since the last collection; sent()
    // then holds those bytes.
    void collect();
    const std::string& sent() const { return sent_; }

    // Types keys on the keyboard and runs that many commands of the command
    // loop (each begins with an update), then updates the display.
    void command(std::string_view keys, int commands = 1);

    // What the user sees: a row's text without trailing blanks, and whether
    // every cell of the row is in standout.
    std::string row(int r) const { return screen_.row_trimmed(r); }
    bool standout_row(int r) const;

    // Rows 0..H-2 of the emulated screen equal the virtual screen in text
    // and standout, the cursor stands where the display put it, and the
    // editor sent nothing that the emulator does not understand.
    ::testing::AssertionResult shows_virtual_screen() const;

    // Editing through the line primitives at the current window's dot: bytes
    // are inserted, '\n' splits the line.
    void insert(std::string_view text);
    void set_text(std::string_view text);     // replaces the buffer, dot at the start
    void move_dot(int line, int offset = 0);  // line number from 0, as a motion does
    Line* line(int n) const;                  // line n of the current buffer (from 0)

private:
    ScopedEnv env_;  // TERM and TERMCAP for the editor's set-up, put back at the end
    Pty pty_;
    VtScreen screen_;
    std::unique_ptr<Editor> ed_;
    std::string sent_;
};

// True when `bytes` contains a match of the regular expression.
bool sends(const std::string& bytes, const char* pattern);

}  // namespace qe::test
