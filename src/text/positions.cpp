#include "text/positions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "codecs/chars.h"
#include "text/line.h"
#include "text/text_state.h"

namespace qe {

namespace {

using K = TextChange::Kind;

// What becomes of a top line that stays the change's first line: it keeps
// the rows it hides above the window, keeps them while the shorter line
// still has them, or is shown from its start.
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

void apply_top_rule(TextState& ts, const TextChange& c, Top rule, Window* wp) {
    switch (rule) {
    case Top::Kept: break;
    case Top::Checked: {
        if (wp->top_row_offset == 0) break;
        // Measured on the line as it is now: its layout marks from the change on are stale.
        row_marks_forget(ts.row_marks, c.line, c.kind == K::Lines ? 0 : c.offset);
        int rows = ts.reports.line_rows ? ts.reports.line_rows(ts, wp->top_line, wp->top_row_offset + 1) : 1;
        if (wp->top_row_offset >= rows) wp->top_row_offset = 0;
        break;
    }
    case Top::Reset: wp->top_row_offset = 0; break;
    }
}

// Calls top(window) for every window, and at(line, offset, made_here) for
// every dot and mark: the windows' (made_here for the dot of the current
// window, where the change was made) and those a buffer keeps while no
// window shows it. A line taken from the ring may be of any buffer; other
// changes name theirs.
template <typename TopFn, typename AtFn>
void each_position(TextState& ts, const TextChange& c, TopFn top, AtFn at) {
    for (Window* wp = ts.windows; wp; wp = wp->next) {
        top(wp);
        at(wp->dot_line, wp->dot_offset, wp == ts.current_window);
        if (wp->mark_line) at(wp->mark_line, wp->mark_offset, false);
    }
    for (Buffer* bp = c.buffer ? c.buffer : ts.buffers; bp; bp = c.buffer ? nullptr : bp->next) {
        if (bp->window_count != 0) continue;
        if (bp->saved_dot) at(bp->saved_dot, bp->saved_dot_offset, false);
        if (bp->saved_mark) at(bp->saved_mark, bp->saved_mark_offset, false);
    }
}

// Where a position exactly at an insertion that begins with line breaks
// goes when it does not move past the text: before the first byte that is
// not a line break, as inserting the bytes one by one would leave it.
Line* past_line_breaks(const TextChange& c, int32_t& offset) {
    Line* lp = c.line;
    while (lp != c.end_line && lp->used() == offset) {
        lp = lp->fwd;
        offset = 0;
    }
    return lp;
}

// An Edit, Split or Lines change at c.offset of c.was.
void follow_splice(TextState& ts, const TextChange& c) {
    Top rule = top_rule(c);
    long d = c.offset;
    long removed = c.kind == K::Edit ? c.removed : 0;
    each_position(
        ts, c,
        [&](Window* wp) {
            if (wp->top_line != c.was) return;
            wp->top_line = c.line;
            apply_top_rule(ts, c, rule, wp);
        },
        [&](Line*& line, int32_t& offset, bool made_here) {
            if (line != c.was) return;
            long p = offset;
            if (p < d) {
                line = c.line;
            } else if (p > d || made_here) {
                line = c.end_line;
                offset = static_cast<int32_t>(std::max(d, p - removed) - d + c.end_offset);
            } else {
                line = past_line_breaks(c, offset);
            }
        });
}

void follow_join(TextState& ts, const TextChange& c) {
    each_position(
        ts, c,
        [&](Window* wp) {
            if (wp->top_line != c.joined && (wp->top_line != c.was || c.was == c.line)) return;
            wp->top_line = c.line;
            wp->top_row_offset = 0;
        },
        [&](Line*& line, int32_t& offset, bool) {
            if (line == c.joined) {
                line = c.line;
                offset += c.offset;
            } else if (line == c.was) {
                line = c.line;
            }
        });
}

void follow_unlinked(TextState& ts, const TextChange& c) {
    each_position(
        ts, c,
        [&](Window* wp) {
            if (wp->top_line != c.was) return;
            wp->top_line = c.line;
            wp->top_row_offset = 0;
        },
        [&](Line*& line, int32_t& offset, bool) {
            if (line != c.was) return;
            line = c.line;
            offset = 0;
        });
}

// A deletion across line ends: what stood on the lines it took goes to
// where it began, what followed it on its last line after that. Only the
// windows on the buffer and its own kept places can stand on those lines;
// the ones on the lines in between are found in one walk over them.
void follow_deleted(TextState& ts, const TextChange& c) {
    int32_t d = c.offset;
    Top rule = c.line == c.was ? Top::Checked : Top::Reset;
    std::vector<std::pair<Line**, int32_t*>> inner;
    std::vector<Window*> inner_tops;
    auto at = [&](Line*& line, int32_t& offset) {
        if (line == c.was) {
            line = c.line;
            offset = std::min(offset, d);
        } else if (line == c.joined) {
            line = c.line;
            offset = d + std::max(0, offset - c.cut);
        } else {
            inner.emplace_back(&line, &offset);
        }
    };
    for (Window* wp = ts.windows; wp; wp = wp->next) {
        if (wp->buffer != c.buffer) continue;
        if (wp->top_line == c.was) {
            wp->top_line = c.line;
            apply_top_rule(ts, c, rule, wp);
        } else if (wp->top_line == c.joined) {
            wp->top_line = c.line;
            wp->top_row_offset = 0;
        } else {
            inner_tops.push_back(wp);
        }
        at(wp->dot_line, wp->dot_offset);
        if (wp->mark_line) at(wp->mark_line, wp->mark_offset);
    }
    if (c.buffer->window_count == 0) {
        if (c.buffer->saved_dot) at(c.buffer->saved_dot, c.buffer->saved_dot_offset);
        if (c.buffer->saved_mark) at(c.buffer->saved_mark, c.buffer->saved_mark_offset);
    }
    if (inner.empty() && inner_tops.empty()) return;
    for (Line* lp = c.was->fwd; lp != c.joined; lp = lp->fwd) {
        for (auto [line, offset] : inner)
            if (*line == lp) *line = c.line, *offset = d;
        for (Window* wp : inner_tops)
            if (wp->top_line == lp) wp->top_line = c.line, wp->top_row_offset = 0;
    }
}

// The undo history's lines: each gone one to the one made in its place,
// the offset kept within it and on a character's first byte.
void follow_replaced(TextState& ts, const TextChange& c) {
    auto to = [&](Line*& line, int32_t& offset) {
        auto it = std::find(c.gone.begin(), c.gone.end(), line);
        if (it == c.gone.end()) return false;
        std::size_t i = static_cast<std::size_t>(it - c.gone.begin());
        Line* lp = c.made.empty() ? c.line : c.made[std::min(i, c.made.size() - 1)];
        int limit = c.made.empty() ? 0 : lp->used();
        if (offset > limit) offset = static_cast<int32_t>(limit);
        offset = static_cast<int32_t>(chars::boundary_at_or_before(lp->text, lp->used(), offset));
        line = lp;
        return true;
    };
    each_position(
        ts, c,
        [&](Window* wp) {
            int32_t unused = 0;
            if (to(wp->top_line, unused)) wp->top_row_offset = 0;
        },
        [&](Line*& line, int32_t& offset, bool) { to(line, offset); });
}

}  // namespace

void positions_follow(TextState& ts, const TextChange& c) {
    switch (c.kind) {
    case K::Edit:
    case K::Split: follow_splice(ts, c); break;
    case K::Lines:
        if (c.joined) follow_deleted(ts, c);
        else if (c.was) follow_splice(ts, c);
        else follow_replaced(ts, c);
        break;
    case K::Join: follow_join(ts, c); break;
    case K::Unlinked: follow_unlinked(ts, c); break;
    default: break;
    }
}

void positions_reset(TextState& ts, Buffer* bp, Line* lp) {
    for (Window* wp = ts.windows; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->top_line = wp->dot_line = lp;
        wp->top_row_offset = wp->dot_offset = 0;
        wp->mark_line = nullptr;
        wp->mark_offset = 0;
    }
}

}  // namespace qe
