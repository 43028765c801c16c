/*
 * Runs a whole editor inside the test, feeding it key bytes and reading back its text, dot and
 * screen. Keys wait in the terminal's script, type() steps the command loop until no layer holds a
 * key, and the output gathers in a capture string that screen() applies to a VtScreen. The
 * functions that read text walk the buffer's lines as a ring, from the line after the header until
 * they are back at the header.
 */
#include "support/editor_fixture.h"

#include "core/buffers.h"
#include "files/file_names.h"
#include "japanese/kanji.h"
#include "support/test_terminal.h"
#include "text/line.h"

namespace qe::test {

EditorFixture::EditorFixture(int rows, int cols) : ed_(std::make_unique<Editor>()), screen_(rows, cols) {
    use_test_terminal(env_);
    ed_->term.scripted = true;
    ed_->term.scripted_rows = rows;
    ed_->term.scripted_cols = cols;
    screen_init(*ed_);
    directory_init(*ed_);
    edinit(*ed_);
    display_update(*ed_);
}

EditorFixture::~EditorFixture() = default;

void EditorFixture::queue(std::string_view keys) {
    // Where char is signed, a byte such as 0xB0 would turn negative without the cast.
    for (char c : keys) ed_->term.script.push_back(static_cast<unsigned char>(c));
}

int EditorFixture::step() { return command_loop_step(*ed_); }

void EditorFixture::type(std::string_view keys) {
    queue(keys);
    // A key is still queued while the keyboard layer holds the second byte of
    // a 2-byte character or a key is pushed back, or the key decoder holds
    // bytes that came after an ESC.
    auto queued = [&] {
        return !ed_->term.script.empty() || !ed_->term.decoder.queue.empty() || ed_->keyboard.key_pending ||
               !ed_->term.pushed.empty() ||
               ed_->kanji.input_pending;
    };
    while (queued()) step();
    display_update(*ed_);
}

std::string EditorFixture::prompt_after(std::string_view keys) {
    std::string seen;
    bool taken = false;
    ed_->term.script_end = [&] {
        // Only the first read past the script counts, as the C-g returned below may lead to
        // further reads with another echo line.
        if (!taken) {
            taken = true;
            seen = echo_line();
        }
        return 7;
    };
    type(keys);
    // The callback refers to locals of this function, so it must be dropped before they go.
    ed_->term.script_end = nullptr;
    return seen;
}

std::string buffer_text(const Buffer* bp) {
    std::string s;
    for (Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd) {
        // Lines "a" and "b" give "a\nb": no newline follows the last line, so a single empty line
        // gives an empty string.
        if (lp != bp->header->fwd) s += '\n';
        s.append(reinterpret_cast<const char*>(lp->text), static_cast<std::size_t>(lp->used()));
    }
    return s;
}

std::vector<std::string> buffer_lines(const Buffer* bp) {
    std::vector<std::string> lines;
    for (Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd)
        lines.emplace_back(reinterpret_cast<const char*>(lp->text), static_cast<std::size_t>(lp->used()));
    return lines;
}

std::string EditorFixture::text() const { return buffer_text(ed_->cb()); }

std::pair<int, int> EditorFixture::dot() const {
    const Window* wp = ed_->cw();
    int n = 0;
    for (Line* lp = ed_->cb()->header->fwd; lp != wp->dot_line; lp = lp->fwd) {
        // Reaching the header means dot_line is not among these lines; n is then the number of
        // lines, one past the last index.
        if (lp == ed_->cb()->header) break;
        ++n;
    }
    return {n, wp->dot_offset};
}

void EditorFixture::set_text(std::string_view text) { set_buffer_text(*ed_, text); }

void set_buffer_text(Editor& ed, std::string_view text) {
    Buffer* bp = ed.cb();
    bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    buffer_clear(ed, bp);
    std::size_t start = 0;
    for (;;) {
        // "a\n" becomes the line "a" and an empty line, and empty text becomes one empty line,
        // which is how buffer_text() joins them again.
        std::size_t nl = text.find('\n', start);
        std::string piece(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        buffer_append_line(ed, bp, piece.c_str());
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    Window* wp = ed.cw();
    wp->dot_line = wp->top_line = bp->first_line();
    wp->dot_offset = 0;
    wp->top_row_offset = 0;
    wp->mark_line = nullptr;
    wp->flags |= wflag::FULL | wflag::MODE;
}

VtScreen& EditorFixture::screen() {
    ttflush(ed_->term);
    std::string& out = ed_->term.captured;
    screen_.feed(out);
    // Output must be applied once only: left in place, a bell would be counted again at the next
    // call.
    out.clear();
    return screen_;
}

}  // namespace qe::test
