#include "text/positions.h"

#include <algorithm>

#include "codecs/chars.h"
#include "text/line.h"
#include "text/text_state.h"

namespace qe {

namespace {

using K = TextChange::Kind;

// A window whose top line lost bytes may no longer have the rows it hides
// above its first row: it shows the line from its start then.
void keep_top_offset(TextState& ts, Window* wp) {
    if (wp->top_row_offset == 0) return;
    int rows = ts.reports.line_rows ? ts.reports.line_rows(ts, wp->top_line, wp->top_row_offset + 1) : 1;
    if (wp->top_row_offset >= rows) wp->top_row_offset = 0;
}

// Where a position on the line of an Edit, Split or Lines change goes;
// `made_here` for the dot of the current window, at which the change was made.
void follow_splice(const TextChange& c, Line*& line, int32_t& offset, bool made_here) {
    if (line != c.was) return;
    long p = offset;
    long d = c.offset;
    long removed = c.kind == K::Edit ? c.removed : 0;
    if (p < d) {
        line = c.line;
    } else if (p > d || made_here) {
        line = c.end_line;
        p = std::max(d, p - removed) - d + c.end_offset;
    } else {
        // Before the text that came, or past the line breaks it begins with.
        Line* lp = c.line;
        while (lp != c.end_line && lp->used() == p) {
            lp = lp->fwd;
            p = 0;
        }
        line = lp;
    }
    offset = static_cast<int32_t>(p);
}

void follow_join(const TextChange& c, Line*& line, int32_t& offset) {
    if (line == c.joined) {
        line = c.line;
        offset += c.offset;
    } else if (line == c.was) {
        line = c.line;
    }
}

void follow_unlinked(const TextChange& c, Line*& line, int32_t& offset) {
    if (line != c.was) return;
    line = c.line;
    offset = 0;
}

// The undo history's lines: each gone one to the one made in its place,
// the offset kept within it and on a character's first byte.
void follow_replaced(const TextChange& c, Line*& line, int32_t& offset) {
    auto it = std::find(c.gone.begin(), c.gone.end(), line);
    if (it == c.gone.end()) return;
    std::size_t i = static_cast<std::size_t>(it - c.gone.begin());
    Line* to = c.made.empty() ? c.line : c.made[std::min(i, c.made.size() - 1)];
    int limit = c.made.empty() ? 0 : to->used();
    if (offset > limit) offset = static_cast<int32_t>(limit);
    offset = static_cast<int32_t>(chars::boundary_at_or_before(to->text, to->used(), offset));
    line = to;
}

void follow(const TextChange& c, Line*& line, int32_t& offset, bool made_here) {
    if (!line) return;
    switch (c.kind) {
    case K::Edit:
    case K::Split:
        follow_splice(c, line, offset, made_here);
        break;
    case K::Lines:
        if (c.was) follow_splice(c, line, offset, made_here);
        else follow_replaced(c, line, offset);
        break;
    case K::Join: follow_join(c, line, offset); break;
    case K::Unlinked: follow_unlinked(c, line, offset); break;
    default: break;
    }
}

// Whether a top line that stays the change's first line keeps its hidden
// rows (true), is checked against its new length (keep_top_offset), or is
// shown from its start.
enum class Top { Kept, Checked, Reset };

Top top_rule(const TextChange& c) {
    switch (c.kind) {
    case K::Edit: return c.line != c.was || c.added > 0 ? Top::Reset : Top::Checked;
    case K::Split:
    case K::Lines:
        // Text that came onto the first line, or a line in its place.
        if (c.line != c.was || c.end_line == c.line || c.line->used() > c.offset) return Top::Reset;
        return Top::Checked;
    case K::Join: return c.line != c.was ? Top::Reset : Top::Kept;
    default: return Top::Reset;
    }
}

void follow_top(TextState& ts, const TextChange& c, Window* wp) {
    Line* before = wp->top_line;
    if (c.kind == K::Lines && !c.was) {
        int32_t unused = 0;
        follow_replaced(c, wp->top_line, unused);
        if (wp->top_line != before) wp->top_row_offset = 0;
        return;
    }
    if (c.kind == K::Join && before == c.joined) {
        wp->top_line = c.line;
        wp->top_row_offset = 0;
        return;
    }
    if (before != c.was) return;
    wp->top_line = c.line;
    switch (c.kind == K::Unlinked ? Top::Reset : top_rule(c)) {
    case Top::Kept: break;
    case Top::Checked:
        // Measured on the line as it is now: its layout marks from the change on are stale.
        row_marks_forget(ts.row_marks, c.line, c.kind == K::Lines ? 0 : c.offset);
        keep_top_offset(ts, wp);
        break;
    case Top::Reset: wp->top_row_offset = 0; break;
    }
}

}  // namespace

void positions_follow(TextState& ts, const TextChange& c) {
    for (Window* wp = ts.windows; wp; wp = wp->next) {
        follow_top(ts, c, wp);
        follow(c, wp->dot_line, wp->dot_offset, wp == ts.current_window);
        follow(c, wp->mark_line, wp->mark_offset, false);
    }
    // A buffer no window shows keeps its dot and mark itself.
    for (Buffer* bp = ts.buffers; bp; bp = bp->next) {
        if (bp->window_count != 0) continue;
        follow(c, bp->saved_dot, bp->saved_dot_offset, false);
        follow(c, bp->saved_mark, bp->saved_mark_offset, false);
    }
}

}  // namespace qe
