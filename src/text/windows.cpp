/*
 * Gives up a window's hold on its buffer, with the last holder's dot and mark kept there, and
 * pulls a window's top line back over inserted lines.
 */
#include "text/windows.h"

#include "text/line.h"
#include "text/text_state.h"

namespace qe {

namespace {

void save_window_positions(Buffer* bp, const Window* wp) {
    bp->saved_dot = wp->dot_line;
    bp->saved_dot_offset = wp->dot_offset;
    bp->saved_mark = wp->mark_line;
    bp->saved_mark_offset = wp->mark_offset;
}

}  // namespace

void window_release_buffer(Window* wp) {
    Buffer* old = wp->buffer;
    if (old && --old->window_count == 0) save_window_positions(old, wp);
}

void window_free(Window* wp) {
    window_release_buffer(wp);
    delete wp;
}

void window_show_inserted_lines(TextState& ts, int lines) {
    Window* wp = ts.cw();
    if (wp->top_line != wp->dot_line) return;
    Line* header = wp->buffer->header;
    // header sits before the first line, so with two lines above the top and `lines` at 5 the top
    // moves back only two.
    for (int i = 0; i < lines && wp->top_line->back != header; ++i) wp->top_line = wp->top_line->back;
    wp->top_row_offset = 0;
    wp->flags |= wflag::FULL;
}

}  // namespace qe
