/*
 * Two read-only reports in the echo area, one on the byte, column and screen row at the dot, the
 * other on the lines before and after it. Both walk the line ring from the header's successor
 * until they meet the header again, so their cost grows with the buffer.
 */
#include "commands/position.h"

#include "commands/motion.h"
#include "core/editor.h"
#include "display/display.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

int what_cursor_position(Editor& ed, int, int) {
    const Window* wp = ed.cw();
    const Line* header = ed.cb()->header;
    long total = 0;  // bytes of the buffer, a line break between two lines counting 1
    // Stays negative when the walk never meets the dot's line, which happens when the dot is on
    // the header.
    long point = -1;
    int line = 1;
    int lines = 0;
    int c = '\n';
    for (const Line* lp = header->fwd; lp != header; lp = lp->fwd) {
        ++lines;
        if (lp == wp->dot_line) {
            line = lines;
            point = total + wp->dot_offset;
            if (wp->dot_offset < lp->used()) c = lp->text[wp->dot_offset];
        }
        total += lp->used();
        if (lp->fwd != header) ++total;
    }
    if (point < 0) {  // the dot is at the end of the buffer, after the last line
        point = total;
        line = lines + 1;
    }
    // An empty buffer reports 100 and avoids dividing by zero; otherwise the fraction is dropped,
    // so point 1 of 3 gives 33.
    int percent = total == 0 ? 100 : static_cast<int>(point * 100 / total);
    int cols = ed.term.cols;
    RowColumn rc = row_and_column_of(wp->dot_line, wp->dot_offset, cols);
    int row = wp->first_row + rows_between(wp->top_line, wp->dot_line, cols) - wp->top_row_offset + rc.row + 1;
    echo_print(ed, "Char: %c (0%o)  point=%ld(%d%%)  line=%d  offset=%d  row=%d  col=%d", c, c, point, percent,
               line, current_column(ed), row, rc.column + 1);
    return TRUE;
}

int count_lines_page(Editor& ed, int, int) {
    const Window* wp = ed.cw();
    const Line* header = ed.cb()->header;
    const Line* last = header->back;
    bool started = wp->dot_offset > 0;
    bool at_end = wp->dot_line == header || (wp->dot_line == last && wp->dot_offset == last->used());
    int before = started ? 1 : 0;
    for (const Line* lp = header->fwd; lp != wp->dot_line && lp != header; lp = lp->fwd) ++before;
    int after = 0;
    if (!at_end) {
        for (const Line* lp = wp->dot_line; lp != header; lp = lp->fwd) ++after;
        // An empty last line is not counted. The dot is not on it here, since at_end covers that
        // case.
        if (last->used() == 0) --after;
    }
    int total = before + after - (started && !at_end ? 1 : 0);
    echo_print(ed, "Page has %d lines (%d + %d)", total, before, after);
    return TRUE;
}

}  // namespace qe
