#include "commands/motion.h"

#include <climits>
#include <cstdlib>

#include "codecs/chars.h"
#include "commands/window_commands.h"
#include "core/buffers.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/reply.h"
#include "display/display.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

namespace {

Line* header_of(const Editor& ed) { return ed.cb()->header; }

// One step back over a byte or a line end; false at the start of the buffer.
bool back_one(Editor& ed) {
    Window* wp = ed.cw();
    if (wp->dot_offset == 0) {
        Line* prev = wp->dot_line->back;
        if (prev == header_of(ed)) return false;
        move_dot(wp, prev, prev->used());
        return true;
    }
    --wp->dot_offset;
    return true;
}

}  // namespace

void ColumnWalk::step(unsigned char c) {
    if (c == '\t') col = (col | 7) + 1;
    else if (chars::is_control(c) || (!split && c >= 0x80 && c <= 0x9f)) col += 2;
    else col += 1;
    split = chars::split_after(split, c);
}

void move_dot(Window* wp, Line* lp, int offset) {
    wp->dot_line = lp;
    wp->dot_offset = static_cast<int>(offset);
    wp->flags |= wflag::MOVED;
}

int beginning_of_line(Editor& ed, int, int) {
    ed.cw()->dot_offset = 0;
    return TRUE;
}

int end_of_line(Editor& ed, int, int) {
    Window* wp = ed.cw();
    wp->dot_offset = wp->dot_line->used();
    return TRUE;
}

int backward_char(Editor& ed, int flags, int n) {
    if (n < 0) return forward_char(ed, flags, negated_count(n));
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) ok = back_one(ed);
    // Never stop inside a 2-byte character: go back to its first byte. The
    // characters are counted from the line start, so that a first byte
    // without its second pairs as it does everywhere else.
    if (ok) {
        Window* wp = ed.cw();
        const Line* lp = wp->dot_line;
        wp->dot_offset = static_cast<int>(chars::boundary_at_or_before(lp->text, lp->used(), wp->dot_offset));
        return TRUE;
    }
    if (!(flags & arg::QUIET)) echo_print(ed, "Beginning of buffer");
    return FALSE;
}

int forward_char(Editor& ed, int flags, int n) {
    if (n < 0) return backward_char(ed, flags, negated_count(n));
    Window* wp = ed.cw();
    Line* header = header_of(ed);
    bool split = false;
    for (int i = 0; i < n; ++i) {
        Line* lp = wp->dot_line;
        if (wp->dot_offset == lp->used()) {
            if (lp == header || lp->fwd == header) {
                if (!(flags & arg::QUIET)) echo_print(ed, "End of buffer");
                return FALSE;
            }
            move_dot(wp, lp->fwd, 0);
            split = false;  // a character never spans a line end
            continue;
        }
        split = chars::split_after(split, lp->text[wp->dot_offset]);
        ++wp->dot_offset;
    }
    if (split) {
        // One step goes over the whole character; a longer count stops before it.
        if (n != 1) --wp->dot_offset;
        else if (wp->dot_offset < wp->dot_line->used()) ++wp->dot_offset;
    }
    return TRUE;
}

int step_forward(Editor& ed) {
    const Window* wp = ed.cw();
    const Line* lp = wp->dot_line;
    int from = wp->dot_offset;
    if (forward_char(ed, arg::QUIET, 1) != TRUE) return -1;
    return wp->dot_line == lp ? wp->dot_offset - from : 1;
}

int step_backward(Editor& ed) {
    const Window* wp = ed.cw();
    const Line* lp = wp->dot_line;
    int from = wp->dot_offset;
    if (backward_char(ed, arg::QUIET, 1) != TRUE) return -1;
    if (wp->dot_line == lp) return from - wp->dot_offset;
    return lp == header_of(ed) ? 0 : 1;  // the end of the buffer has no line break before it
}

void set_mark_quietly(Editor& ed) {
    Window* wp = ed.cw();
    wp->mark_line = wp->dot_line;
    wp->mark_offset = wp->dot_offset;
}

int set_mark_command(Editor& ed, int, int) {
    set_mark_quietly(ed);
    echo_print(ed, "Mark set");
    return TRUE;
}

int exchange_point_and_mark(Editor& ed, int, int) {
    Window* wp = ed.cw();
    if (!wp->mark_line) {
        echo_print(ed, "No mark in this window");
        return FALSE;
    }
    Line* lp = wp->dot_line;
    int offset = wp->dot_offset;
    move_dot(wp, wp->mark_line, wp->mark_offset);
    wp->mark_line = lp;
    wp->mark_offset = static_cast<int>(offset);
    return TRUE;
}

int beginning_of_buffer(Editor& ed, int flags, int count) {
    set_mark_command(ed, flags, count);
    Window* wp = ed.cw();
    move_dot(wp, header_of(ed)->fwd, 0);
    wp->flags |= wflag::FULL;
    return TRUE;
}

int end_of_buffer(Editor& ed, int flags, int count) {
    set_mark_command(ed, flags, count);
    Window* wp = ed.cw();
    Line* last = header_of(ed)->back;
    move_dot(wp, last, last->used());
    wp->flags |= wflag::FULL;
    return TRUE;
}

int current_column(const Editor& ed) {
    const Window* wp = ed.cw();
    ColumnWalk w;
    for (int i = 0; i < wp->dot_offset; ++i) w.step(wp->dot_line->text[i]);
    return w.col + 1;
}

void set_goal_column(Editor& ed) { ed.motion.goal_column = current_column(ed) - 1; }

int offset_for_goal_column(const Editor& ed, const Line* lp) {
    ColumnWalk w;
    int i = 0;
    for (; i < lp->used(); ++i) {
        ColumnWalk next = w;
        next.step(lp->text[i]);
        if (next.col > ed.motion.goal_column) break;
        w = next;
    }
    return w.split ? i - 1 : i;
}

namespace {

// A run of vertical motions keeps the column at which the run started.
void keep_goal_column(Editor& ed) {
    if (!(ed.core.last_command & cmdflag::LINE_MOTION)) set_goal_column(ed);
    ed.core.this_command |= cmdflag::LINE_MOTION;
}

// Past the end of a writable buffer next-line adds empty lines. Each is a
// line break made at the end of the buffer (the header), so the primitive
// marks the change and moves the top line of a window on an empty buffer.
int append_empty_lines(Editor& ed, int n) {
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    move_dot(wp, header, 0);
    int s = TRUE;
    for (int i = 0; i < n && s == TRUE; ++i) s = split_line(ed);
    if (header->back != header) move_dot(wp, header->back, 0);
    return s;
}

}  // namespace

int next_line(Editor& ed, int flags, int n) {
    if (n < 0) return previous_line(ed, flags | arg::QUIET, negated_count(n));
    keep_goal_column(ed);
    if (n == 0) return TRUE;
    Window* wp = ed.cw();
    Line* header = header_of(ed);
    Line* lp = wp->dot_line;
    int k = 0;
    if (lp != header)
        while (k < n && lp->fwd != header) {
            lp = lp->fwd;
            ++k;
        }
    wp->flags |= wflag::MOVED;
    if (k == n) {
        move_dot(wp, lp, offset_for_goal_column(ed, lp));
        return TRUE;
    }
    if (ed.cb()->read_only()) {
        readonly_message(ed);
        return TRUE;
    }
    // The dot on the header stands on a row of its own, which becomes a line too.
    return append_empty_lines(ed, wp->dot_line == header ? n + 1 : n - k);
}

int previous_line(Editor& ed, int flags, int n) {
    if (n < 0) return next_line(ed, flags | arg::QUIET, negated_count(n));
    keep_goal_column(ed);
    Window* wp = ed.cw();
    Line* header = header_of(ed);
    Line* lp = wp->dot_line;
    for (int k = 0; k < n && lp->back != header; ++k) lp = lp->back;
    move_dot(wp, lp, offset_for_goal_column(ed, lp));
    return TRUE;
}

namespace {

// Rows to scroll: without an argument a window less two rows of overlap.
int page_rows(const Window* wp, int flags, int count) {
    if (flags & arg::ANY) return count;
    return wp->rows - 2 > 1 ? wp->rows - 2 : 1;
}

// After a scroll the dot stays if it is still shown in the window, else it
// goes to the first byte of the window's top row.
void keep_dot_in_window(Editor& ed, Window* wp) {
    Line* header = wp->buffer->header;
    int r = -wp->top_row_offset;
    for (Line* lp = wp->top_line; lp != header && r < wp->rows; lp = lp->fwd) {
        if (lp == wp->dot_line) {
            int row = r + line_place_of(ed, lp, wp->dot_offset).row;
            if (row >= 0 && row < wp->rows) return;
            break;
        }
        r += line_rows_upto(ed, lp, wp->rows - r + 1);
    }
    int offset = wp->top_row_offset > 0 ? skipline(ed, wp->top_line, wp->top_row_offset) : 0;
    move_dot(wp, wp->top_line, offset);
}

void set_top(Editor& ed, Window* wp, Line* lp, int row_offset) {
    wp->top_line = lp;
    wp->top_row_offset = static_cast<int>(row_offset);
    wp->flags |= wflag::FULL;
    keep_dot_in_window(ed, wp);
}

}  // namespace

int scroll_up(Editor& ed, int flags, int count) {
    if ((flags & arg::ANY) && count < 0) return scroll_down(ed, flags | arg::QUIET, negated_count(count));
    Window* wp = ed.cw();
    Line* header = wp->buffer->header;
    int amount = saturating_add(page_rows(wp, flags, count), wp->top_row_offset);
    Line* lp = wp->top_line;
    while (amount > 0 && lp != header && lp->fwd != header) {
        int h = line_rows_upto(ed, lp, saturating_add(amount, 1));
        if (amount < h) break;  // the scroll ends inside this line
        amount -= h;
        lp = lp->fwd;
    }
    if (lp == header) amount = 0;
    else if (amount > 0 && lp->fwd == header) amount = line_rows_upto(ed, lp, INT_MAX) - 1;
    set_top(ed, wp, lp, amount);
    return TRUE;
}

int scroll_down(Editor& ed, int flags, int count) {
    if ((flags & arg::ANY) && count < 0) return scroll_up(ed, flags | arg::QUIET, negated_count(count));
    Window* wp = ed.cw();
    Line* header = wp->buffer->header;
    int amount = page_rows(wp, flags, count) - wp->top_row_offset;
    Line* lp = wp->top_line;
    while (amount > 0 && lp->back != header) {
        lp = lp->back;
        amount -= line_rows_upto(ed, lp, INT_MAX);
    }
    if (amount > 0) amount = 0;  // the first line was reached
    set_top(ed, wp, lp, -amount);
    return TRUE;
}

int scroll_other_window(Editor& ed, int flags, int count) {
    if (!ed.windows->next) {
        echo_print(ed, "No other window");
        return FALSE;
    }
    Window* home = ed.cw();
    other_window(ed, flags, count);
    scroll_up(ed, flags, count);
    ed.current_window = home;
    ed.current_buffer = home->buffer;
    return TRUE;
}

int goto_line(Editor& ed, int flags, int count) {
    long target = count;
    if (!(flags & arg::ANY)) {
        char reply[32];
        int s = echo_read(ed, "Goto line: ", reply, static_cast<int>(sizeof reply));
        if (s != TRUE) return s;
        target = std::strtol(reply, nullptr, 10);
        if (target > INT_MAX) target = INT_MAX;
        if (target < -INT_MAX) target = -INT_MAX;
    }
    Line* header = header_of(ed);
    Line* lp;
    if (target > 0) {
        lp = header->fwd;
        for (long i = 1; i < target && lp->fwd != header; ++i) lp = lp->fwd;
    } else {
        lp = header->back;
        for (long i = 0; i < -target && lp->back != header; ++i) lp = lp->back;
    }
    move_dot(ed.cw(), lp, 0);
    return TRUE;
}

}  // namespace qe
