#include "commands/editing.h"

#include <algorithm>
#include <string>

#include "commands/killing.h"
#include "commands/motion.h"
#include "codecs/chars.h"
#include "core/buffers.h"
#include "core/editor.h"
#include "text/line.h"

namespace qe {

bool refuse_read_only(Editor& ed) {
    if (!ed.cb()->read_only()) return false;
    readonly_message(ed);
    return true;
}

bool is_blank(int c) { return c == ' ' || c == '\t'; }

namespace {

// Bytes of the character at offset p (a first byte without its partner
// counts alone).
int char_size(const Line* lp, int p) { return chars::is_kanji(lp->text[p]) && p + 1 < lp->used() ? 2 : 1; }

// The display column at which the line's text starts after its blanks.
int indentation(const Line* lp) {
    ColumnWalk w;
    for (int i = 0; i < lp->used() && is_blank(lp->text[i]); ++i) w.step(lp->text[i]);
    return w.col;
}

// Bytes from position (a, ao) forward to (b, bo), a line break counting 1.
long bytes_between(const Line* a, int ao, const Line* b, int bo) {
    long n = 0;
    for (; a != b; a = a->fwd, ao = 0) n += a->used() - ao + 1;
    return n + bo - ao;
}

}  // namespace

int transpose_chars(Editor& ed, int, int) {
    if (refuse_read_only(ed)) return TRUE;
    Window* wp = ed.cw();
    Line* lp = wp->dot_line;
    int d = wp->dot_offset;
    int n = lp->used();
    int p;  // start of the later character of the pair
    if (d == n) {
        if (n == 0) return FALSE;
        p = chars::is_kanji(lp->text[n - 1]) ? n - 2 : n - 1;
        if (p <= 0) return FALSE;
    } else {
        if (d == 0) return FALSE;
        p = d;
        wp->dot_offset = static_cast<int>(d + char_size(lp, p));
    }
    int end = p + char_size(lp, p);
    int start = p >= 2 && chars::is_kanji(lp->text[p - 1]) ? p - 2 : p - 1;
    line_will_change(ed, lp);
    std::rotate(lp->text + start, lp->text + p, lp->text + end);
    // A dot or mark that stood between the two characters stands between
    // them again, so a 1-byte and a 2-byte character swapped do not leave it
    // inside the 2-byte one.
    int between = start + end - p;
    for (Window* w = ed.windows; w; w = w->next) {
        if (w->dot_line == lp && w->dot_offset == p && w != wp) w->dot_offset = static_cast<int>(between);
        if (w->mark_line == lp && w->mark_offset == p) w->mark_offset = static_cast<int>(between);
    }
    mark_changed(ed, wflag::EDIT);
    return TRUE;
}

int newline(Editor& ed, int, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (count < 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        int s = split_line(ed);
        if (s != TRUE) return s;
    }
    return TRUE;
}

int open_line(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    int s = newline(ed, flags, count);  // FALSE for a negative count
    if (s != TRUE) return s;
    return backward_char(ed, flags | arg::QUIET, count);
}

int delete_blank_lines(Editor& ed, int, int) {
    if (refuse_read_only(ed)) return TRUE;
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    Line* lp = wp->dot_line;
    while (lp->used() == 0 && lp->back != header) lp = lp->back;
    int blank = 0;
    for (Line* q = lp->fwd; q != header && q->used() == 0; q = q->fwd) ++blank;
    if (blank == 0) return TRUE;
    move_dot(wp, lp->fwd, 0);
    return ldelete(ed, blank, 0);
}

int delete_horizontal_space(Editor& ed, int, int) {
    if (refuse_read_only(ed)) return TRUE;
    // The blanks are found on the dot line alone; one that is the second
    // byte of a 2-byte character is part of that character and stays.
    Window* wp = ed.cw();
    const Line* lp = wp->dot_line;
    int end = wp->dot_offset;
    while (end < lp->used() && is_blank(lp->text[end])) ++end;
    int start = wp->dot_offset;
    while (start > 0 && is_blank(lp->text[start - 1]) && chars::on_boundary(lp->text, lp->used(), start - 1)) --start;
    if (end == start) return TRUE;
    wp->dot_offset = static_cast<int>(start);
    ldelete(ed, end - start, 0);
    return TRUE;
}

int just_one_space(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    delete_horizontal_space(ed, flags, count);
    return linsert(ed, 1, ' ');
}

int insert_indentation(Editor& ed, int col) {
    std::string blanks(static_cast<std::size_t>(col / 8), '\t');
    blanks.append(static_cast<std::size_t>(col % 8), ' ');
    return insert_text(ed, reinterpret_cast<const unsigned char*>(blanks.data()), static_cast<long>(blanks.size()));
}

int newline_and_indent(Editor& ed, int, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (count < 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        int col = indentation(ed.cw()->dot_line);
        if (split_line(ed) != TRUE) return FALSE;
        if (insert_indentation(ed, col) != TRUE) return FALSE;
    }
    return TRUE;
}

int delete_char(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (count < 0) return delete_backward_char(ed, flags | arg::QUIET, negated_count(count));
    bool kill = flags & arg::ANY;
    if (kill) kill_rule(ed);
    return ldelete(ed, count, kill ? 1 : 0);
}

int delete_backward_char(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (count < 0) return delete_char(ed, flags | arg::QUIET, negated_count(count));
    bool kill = flags & arg::ANY;
    if (kill) kill_rule(ed);
    const Window* wp = ed.cw();
    const Line* from = wp->dot_line;
    int from_offset = wp->dot_offset;
    int s = backward_char(ed, flags | arg::QUIET, count);
    if (s != TRUE) return s;
    // Delete what the motion stepped over: it may have gone one byte further
    // than the count to reach the start of a 2-byte character.
    return ldelete(ed, bytes_between(wp->dot_line, wp->dot_offset, from, from_offset), kill ? 1 : 0);
}

}  // namespace qe
