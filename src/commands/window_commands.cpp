// The window commands: splitting, deleting, resizing and moving between
// windows, recentring, and the redraw that follows a new terminal size.
#include <algorithm>
#include <new>

#include "commands/window_commands.h"
#include "core/editor.h"
#include "core/window_layout.h"
#include "display/display.h"
#include "display/echo.h"
#include "text/windows.h"

namespace qe {

int recenter(Editor& ed, int flags, int count) {
    Window* wp = ed.cw();
    // A count of 0 or more is stored one higher, so that 0 stays free to mean no argument: 0
    // becomes 1, 5 becomes 6, while -1 stays -1. Capping at 32766 before the addition keeps the
    // result within int16_t.
    if (flags & arg::ANY)
        // Held to what the reframe row can hold; the display keeps it inside the window.
        wp->reframe_row = static_cast<int16_t>(count < 0 ? std::max(count, -32767) : std::min(count, 32766) + 1);
    else
        wp->reframe_row = 0;
    wp->flags |= wflag::REFRAME;
    ed.display.full_redraw = true;
    return TRUE;
}

int redraw_display(Editor& ed, int, int) {
    int old_rows = ed.term.rows;
    int old_cols = ed.term.cols;
    term_resize(ed.term);
    if (ed.term.rows == old_rows && ed.term.cols == old_cols) {
        ed.display.full_redraw = true;
        return TRUE;
    }
    Window* last = ed.windows;
    while (last->next) last = last->next;
    // Two rows below the last window's text are kept back, so 3 is the least that leaves it one
    // text row.
    if (ed.term.rows < last->first_row + 3) {
        echo_print(ed, "Display unusable");
        return FALSE;
    }
    // Only the last window takes up the change in height: with 24 terminal rows and a first row of
    // 12 it gets 10.
    last->rows = static_cast<int16_t>(ed.term.rows - last->first_row - 2);
    for (Window* wp = ed.windows; wp; wp = wp->next) wp->flags |= wflag::FULL | wflag::MODE;
    ed.display.full_redraw = true;
    display_update(ed);
    echo_after_resize(ed);
    return TRUE;
}

int other_window(Editor& ed, int, int) {
    Window* wp = ed.cw()->next ? ed.cw()->next : ed.windows;
    // The current window and current buffer are separate fields and have to change together.
    ed.current_window = wp;
    ed.current_buffer = wp->buffer;
    return TRUE;
}

int delete_other_windows(Editor& ed, int, int) {
    Window* cur = ed.cw();
    for (Window* wp = ed.windows; wp;) {
        // Read before window_free, since the link belongs to the window being freed.
        Window* next = wp->next;
        if (wp != cur) window_free(wp);
        wp = next;
    }
    ed.windows = cur;
    cur->next = nullptr;
    // Needs the old first_row, so it has to run before the field is zeroed.
    window_move_top(ed, cur, -cur->first_row);
    cur->first_row = 0;
    cur->rows = static_cast<int16_t>(ed.term.rows - 2);
    cur->flags |= wflag::FULL | wflag::MODE;
    return TRUE;
}

int split_window_vertically(Editor& ed, int, int) { return window_split(ed); }

namespace {

Window* previous_window(const Editor& ed, const Window* wp) {
    // Null when wp heads the list, as no window's next points to it.
    Window* p = ed.windows;
    while (p && p->next != wp) p = p->next;
    return p;
}

// The window that trades rows with wp: the next one, or the previous one
// for the last window.
Window* neighbour(const Editor& ed, const Window* wp) { return wp->next ? wp->next : previous_window(ed, wp); }

// Moves `n` rows between the current window and its neighbour; n > 0 enlarges.
int resize_with_neighbour(Editor& ed, int n) {
    Window* cur = ed.cw();
    bool below = cur->next != nullptr;
    Window* other = neighbour(ed, cur);
    if (below) {
        window_move_top(ed, other, n);
        other->first_row = static_cast<int16_t>(other->first_row + n);
    } else {
        window_move_top(ed, cur, -n);
        cur->first_row = static_cast<int16_t>(cur->first_row - n);
    }
    cur->rows = static_cast<int16_t>(cur->rows + n);
    other->rows = static_cast<int16_t>(other->rows - n);
    cur->flags |= wflag::FULL | wflag::MODE;
    other->flags |= wflag::FULL | wflag::MODE;
    return TRUE;
}

}  // namespace

int enlarge_window(Editor& ed, int flags, int n) {
    if (n < 0) return shrink_window(ed, flags, negated_count(n));
    if (!ed.windows->next) {
        echo_print(ed, "Only one window");
        return FALSE;
    }
    // The neighbour must keep at least one row: from 8 rows it can give up 7.
    if (n >= neighbour(ed, ed.cw())->rows) {
        echo_print(ed, "Impossible change");
        return FALSE;
    }
    return resize_with_neighbour(ed, n);
}

int shrink_window(Editor& ed, int flags, int n) {
    if (n < 0) return enlarge_window(ed, flags, negated_count(n));
    if (!ed.windows->next) {
        echo_print(ed, "Only one window");
        return FALSE;
    }
    // QUIET lifts the limit for delete_window, which takes away more rows than the window has.
    if (!(flags & arg::QUIET) && n >= ed.cw()->rows) {
        echo_print(ed, "Impossible change");
        return FALSE;
    }
    return resize_with_neighbour(ed, -n);
}

int delete_window(Editor& ed, int, int) {
    Window* cur = ed.cw();
    // The extra row is the one between the two windows: deleting a 10-row window beside an 11-row
    // one leaves 22. A sole window is refused here, before anything is unlinked.
    if (shrink_window(ed, arg::QUIET, cur->rows + 1) != TRUE) return FALSE;
    Window* next = cur->next ? cur->next : ed.windows;
    if (ed.windows == cur) {
        ed.windows = cur->next;
    } else {
        // Never null here: cur is in the list but not at its head.
        previous_window(ed, cur)->next = cur->next;
    }
    window_free(cur);
    ed.current_window = next;
    ed.current_buffer = next->buffer;
    return TRUE;
}

}  // namespace qe
