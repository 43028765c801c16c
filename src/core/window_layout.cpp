#include "core/window_layout.h"

#include <climits>

#include "core/commands.h"
#include "core/editor.h"
#include "display/display.h"
#include "text/line.h"

namespace qe {

void window_move_top(Editor& ed, Window* wp, int k) {
    Line* header = wp->buffer->header;
    Line* lp = wp->top_line;
    if (k >= 0) {
        int r = wp->top_row_offset + k;
        while (lp != header) {
            int h = line_rows_upto(ed, lp, r == INT_MAX ? r : r + 1);
            if (r < h) break;
            r -= h;
            lp = lp->fwd;
        }
        wp->top_line = lp;
        wp->top_row_offset = static_cast<int>(lp == header ? 0 : r);
        return;
    }
    int r = -k - wp->top_row_offset;  // rows still to go above the top line's first row
    if (r <= 0) {
        wp->top_row_offset = static_cast<int>(-r);
        return;
    }
    while (r > 0 && lp->back != header) {
        lp = lp->back;
        r -= line_rows_upto(ed, lp, INT_MAX);
    }
    wp->top_line = lp;
    wp->top_row_offset = static_cast<int>(r < 0 ? -r : 0);
}

Window* other_window_for_popup(Editor& ed) {
    if (!ed.windows->next && split_window_vertically(ed, arg::QUIET, 0) != TRUE) return nullptr;
    for (Window* wp = ed.windows; wp; wp = wp->next)
        if (wp != ed.cw()) return wp;
    return nullptr;
}

Window* popup_buffer(Editor& ed, Buffer* bp) {
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer == bp) {
            wp->flags |= wflag::REFRAME | wflag::FULL;
            return wp;
        }
    }
    Window* wp = other_window_for_popup(ed);
    if (!wp) return nullptr;
    show_buffer(ed, bp, wp, wflag::FULL);
    return wp;
}

int show_listing(Editor& ed, Buffer* bp) {
    bp->saved_dot = bp->first_line();
    bp->saved_dot_offset = 0;
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->dot_line = bp->first_line();
        wp->dot_offset = 0;
        wp->flags |= wflag::FULL;
    }
    return popup_buffer(ed, bp) ? TRUE : FALSE;
}

}  // namespace qe
