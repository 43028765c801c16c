/*
 * Moves window tops by screen rows, splits windows and finds a window for a popup. A top position
 * is a pair, top_line and the number of that line's rows hidden above the window, and the two must
 * change together. A popup may split the current window, which in turn moves its top to keep the
 * dot in view; drawing is left to the display through the window flags.
 */
#include "core/window_layout.h"

#include <climits>
#include <new>

#include "core/commands.h"
#include "core/editor.h"
#include "display/display.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

void window_move_top(Editor& ed, Window* wp, int k) {
    Line* header = wp->buffer->header;
    Line* lp = wp->top_line;
    if (k >= 0) {
        int r = wp->top_row_offset + k;
        while (lp != header) {
            // Only whether the line has more than r rows matters, so the measure stops at r + 1.
            // With offset 1 and k = 3, r is 4: a 3-row line leaves 1, and a following 2-row line
            // becomes the top with offset 1.
            int h = line_rows_upto(ed, lp, r == INT_MAX ? r : r + 1);
            if (r < h) break;
            r -= h;
            lp = lp->fwd;
        }
        wp->top_line = lp;
        wp->top_row_offset = static_cast<int>(lp == header ? 0 : r);
        return;
    }
    // With offset 2 and k = -5, 3 rows remain: two earlier lines of 2 rows bring r to -1, so the
    // second becomes the top with offset 1.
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

// The dot must not lie before the top line, since rows_between only walks forward.
int window_dot_row(const Editor& ed, const Window* wp) {
    int cols = ed.term.cols;
    int r = rows_between(wp->top_line, wp->dot_line, cols) - wp->top_row_offset;
    return r + row_and_column_of(wp->dot_line, wp->dot_offset, cols).row;
}

int window_split(Editor& ed) {
    Window* cur = ed.cw();
    if (cur->rows < 3) {
        echo_print(ed, "Cannot split a %d line window", static_cast<int>(cur->rows));
        return FALSE;
    }
    auto* fresh = new (std::nothrow) Window;
    if (!fresh) {
        echo_print(ed, "Can't get %d", static_cast<int>(sizeof(Window)));
        return FALSE;
    }
    fresh->buffer = cur->buffer;
    ++cur->buffer->window_count;
    fresh->dot_line = cur->dot_line;
    fresh->dot_offset = cur->dot_offset;
    fresh->mark_line = cur->mark_line;
    fresh->mark_offset = cur->mark_offset;

    // One row goes to the upper window's mode line: 10 rows give 4 above and 5 below.
    int upper = (cur->rows - 1) / 2;
    int lower = cur->rows - upper - 1;
    int r = window_dot_row(ed, cur);
    if (r > upper) {
        // The new window takes the upper part; the dot keeps its screen row.
        Window** link = &ed.windows;
        while (*link != cur) link = &(*link)->next;
        fresh->next = cur;
        *link = fresh;
        fresh->first_row = cur->first_row;
        fresh->rows = static_cast<int16_t>(upper);
        cur->first_row = static_cast<int16_t>(cur->first_row + upper + 1);
        cur->rows = static_cast<int16_t>(lower);
        window_move_top(ed, cur, upper + 1);
    } else {
        // The dot's row is about to become the mode line, so the text moves up one row to keep the
        // dot visible.
        if (r == upper) window_move_top(ed, cur, 1);
        fresh->next = cur->next;
        cur->next = fresh;
        fresh->first_row = static_cast<int16_t>(cur->first_row + upper + 1);
        fresh->rows = static_cast<int16_t>(lower);
        cur->rows = static_cast<int16_t>(upper);
    }
    // Copied only after window_move_top has run, so that both windows start at the adjusted top.
    fresh->top_line = cur->top_line;
    fresh->top_row_offset = cur->top_row_offset;
    cur->flags |= wflag::FULL | wflag::MODE;
    fresh->flags |= wflag::FULL | wflag::MODE;
    return TRUE;
}

Window* other_window_for_popup(Editor& ed) {
    if (!ed.windows->next && window_split(ed) != TRUE) return nullptr;
    for (Window* wp = ed.windows; wp; wp = wp->next)
        if (wp != ed.cw()) return wp;
    return nullptr;
}

Window* popup_buffer(Editor& ed, Buffer* bp) {
    // The search includes the current window, so a buffer already shown there causes no split.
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
