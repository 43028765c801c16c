// A fresh editor driven by keys, in-process. Keys come from a script; what
// the editor sends to the terminal is applied to a VtScreen, so assertions
// can state what a user would see, including the echo line.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"
#include "support/scoped_env.h"
#include "support/vt_screen.h"

namespace qe::test {

// The line limit the tests of refusals lower the editor's to, so that
// passing it takes no 2 GB line; above the longest short line, so the
// longer form of a line is what meets it.
inline constexpr int TEST_LINE_LIMIT = 40000;

class EditorFixture {
public:
    explicit EditorFixture(int rows = 24, int cols = 80);
    ~EditorFixture();

    Editor& ed() { return *ed_; }

    // Queues keys (bytes) and runs commands until the keys are used up. A
    // command that asks for more keys than were queued reads C-g.
    void type(std::string_view keys);
    // Runs one command from the queued keys and returns its status.
    int step();
    void queue(std::string_view keys);
    // Types keys and returns the echo line as it stood when the editor
    // waited for the key after them (that read then gets C-g).
    std::string prompt_after(std::string_view keys);

    // The current buffer's text, lines joined by newlines.
    std::string text() const;
    // The dot as (line number from 0, byte offset).
    std::pair<int, int> dot() const;
    void set_text(std::string_view text);  // replaces the current buffer's text, dot at the start

    VtScreen& screen();  // brought up to date with everything sent so far
    std::string row(int r) { return screen().row_trimmed(r); }
    std::string echo_line() { return row(screen().rows() - 1); }
    int bells() { return screen().bells(); }

private:
    ScopedEnv env_;  // TERM and TERMCAP name the test terminal while the editor lives
    std::unique_ptr<Editor> ed_;
    VtScreen screen_;
};

std::string buffer_text(const Buffer* bp);
std::vector<std::string> buffer_lines(const Buffer* bp);
// Replaces the current buffer's text (unchanged afterwards), dot at the start,
// and asks for the current window to be redrawn.
void set_buffer_text(Editor& ed, std::string_view text);

}  // namespace qe::test
