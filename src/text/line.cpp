#include "text/line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "commands/motion.h"
#include "codecs/chars.h"
#include "core/editor.h"
#include "display/display.h"
#include "text/text_state.h"
#include "text/text_change.h"
#include "text/line_store.h"
#include "text/undo_history.h"

namespace qe {

namespace {

long bytes_of(const Line* lp, long lines) {
    long n = 0;
    for (; lines > 0; --lines, lp = lp->fwd) n += lp->used() + 1;
    return n;
}

void follow_length(Buffer* b, const TextChange& c) {
    using K = TextChange::Kind;
    if (!b) return;
    if (c.kind == K::Cleared) b->text_bytes = -1;  // listings refill it unreported
    if (b->text_bytes < 0) return;
    switch (c.kind) {
    case K::Edit: b->text_bytes += c.added - c.removed; break;
    case K::Split: ++b->text_bytes; break;
    case K::Join: --b->text_bytes; break;
    case K::Lines: b->text_bytes += bytes_of(c.line, c.added) - c.removed_bytes; break;
    case K::Linked: b->text_bytes += bytes_of(c.line->fwd, c.added); break;
    default: break;
    }
}

}  // namespace

void text_changed(Editor& ed, const TextChange& change) {
    follow_length(change.buffer, change);
    // The layout of a changed line holds up to the change.
    switch (change.kind) {
    case TextChange::Kind::Edit:
    case TextChange::Kind::Split:
    case TextChange::Kind::Join:
        row_marks_forget(ed.row_marks, change.line, change.offset);
        break;
    case TextChange::Kind::Lines:  // the first may be the old line, changed in place
    case TextChange::Kind::Rewrite:
        row_marks_forget(ed.row_marks, change.line, 0);
        break;
    default:
        break;
    }
    if (ed.text_changes.changed) ed.text_changes.changed(ed, change);
}

std::size_t line_block_size(int n) {
    std::size_t block = LINE_HEADER + static_cast<std::size_t>(n);
    if (n > LINE_SHORT_MAX) block += sizeof(LongLengths);
    if (block < 16) block = 16;
    return (block + 7) & ~std::size_t{7};
}

Line* line_make(void* room, std::size_t block, int n) {
    Line* lp;
    if (n > LINE_SHORT_MAX) {
        lp = reinterpret_cast<Line*>(static_cast<unsigned char*>(room) + sizeof(LongLengths));
        lp->capacity16 = -1;
        lp->used16 = 0;
        std::size_t cap = block - sizeof(LongLengths) - LINE_HEADER;
        lp->long_lengths()->capacity = static_cast<int32_t>(std::min<std::size_t>(cap, LINE_MAX_BYTES));
        lp->long_lengths()->used = n;
    } else {
        lp = static_cast<Line*>(room);
        // The rounding may give more room than a 16-bit capacity can count.
        lp->capacity16 = static_cast<int16_t>(std::min<std::size_t>(block - LINE_HEADER, LINE_SHORT_MAX));
        lp->used16 = static_cast<int>(n);
    }
    lp->fwd = lp->back = lp;
    return lp;
}

Line* line_alloc_exact(Editor& ed, int n) {
    if (n < 0 || n > ed.line_store.line_max) {
        text_message(ed, "Line too long");
        return nullptr;
    }
    std::size_t block = line_block_size(n);
    void* room = std::malloc(block);
    if (!room) {
        text_message(ed, "Can't get %ld bytes", static_cast<long>(block));
        return nullptr;
    }
    return line_make(room, block, n);
}

Line* line_alloc(Editor& ed, long n) {
    if (n < 0 || n > ed.line_store.line_max) return nullptr;  // callers check the length first
    long room = (n / 16 + 1) * 16;  // the smallest multiple of 16 above n
    if (n > LINE_SHORT_MAX) room += n / 8;
    if (room > ed.line_store.line_max) room = n;
    if (n <= LINE_SHORT_MAX && room > LINE_SHORT_MAX) room = n;  // stays a short line
    Line* lp = line_alloc_exact(ed, static_cast<int>(room));
    if (lp) lp->set_used(n);
    return lp;
}

void line_release(Editor& ed, Line* lp) {
    row_marks_forget(ed.row_marks, lp, 0);
    if (!line_store_release(ed.line_store, lp)) std::free(lp->room());
}

void line_replace(Editor& ed, Line* old, Line* fresh) {
    fresh->fwd = old->fwd;
    fresh->back = old->back;
    old->back->fwd = fresh;
    old->fwd->back = fresh;
    line_release(ed, old);
}

void line_free_ring(Editor& ed, Line* header) {
    while (header->fwd != header) {
        Line* lp = header->fwd;
        line_unlink(lp);
        line_release(ed, lp);
    }
    line_release(ed, header);
}

void mark_changed(Editor& ed, int flags) {
    Buffer* bp = ed.cb();
    if (!(bp->flags & bflag::CHANGED)) {
        bp->flags |= bflag::CHANGED;
        flags |= wflag::MODE;
        undo_note_clean(ed);
    }
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->flags |= flags;
        if (wp != ed.cw()) wp->flags |= wflag::FULL;
    }
}

void mark_mode_lines(Editor& ed, Buffer* bp) {
    for (Window* wp = ed.windows; wp; wp = wp->next)
        if (!bp || wp->buffer == bp) wp->flags |= wflag::MODE;
}

namespace {

// A line that got shorter may no longer have the rows that a window with it
// as top line hides above its first row; such a window shows it from its start.
void keep_top_offsets(Editor& ed, const Line* lp) {
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->top_line != lp || wp->top_row_offset == 0) continue;
        if (wp->top_row_offset >= line_rows_upto(ed, lp, wp->top_row_offset + 1)) wp->top_row_offset = 0;
    }
}

// What the primitives tell the listener about the current buffer.
void announce(Editor& ed, Line* lp) { text_changed(ed, {TextChange::Kind::Before, ed.cb(), lp}); }
void report(Editor& ed, TextChange::Kind kind, Line* lp, int offset, long removed, long added) {
    text_changed(ed, {kind, ed.cb(), lp, offset, removed, added});
}

bool too_long(Editor& ed, long n) {
    if (n <= ed.line_store.line_max) return false;
    text_message(ed, "Line too long");
    return true;
}

// Whether the chunk [d, d + k) of lp ends on the first byte of a 2-byte
// character that continues on the line (a lone first byte at the line end has
// nothing to take with it).
bool chunk_splits_pair(const Line* lp, int d, long k) {
    bool lead = false;
    for (long i = 0; i < k; ++i) lead = chars::split_after(lead, lp->text[d + i]);
    return lead && d + k < lp->used();
}

// Moves every window's top line, dot and mark on `from` to `to`: the dot and
// mark offsets grow by `shift`, and a moved top line is shown from its start.
void move_positions(Editor& ed, const Line* from, Line* to, int shift) {
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->top_line == from) {
            wp->top_line = to;
            wp->top_row_offset = 0;
        }
        if (wp->dot_line == from) {
            wp->dot_line = to;
            wp->dot_offset = static_cast<int>(wp->dot_offset + shift);
        }
        if (wp->mark_line == from) {
            wp->mark_line = to;
            wp->mark_offset = static_cast<int>(wp->mark_offset + shift);
        }
    }
}

}  // namespace

int linsert(Editor& ed, int n, int c) {
    Window* cur = ed.cw();
    if (n > 0) {
        undo_before_change(ed, cur->dot_line);
        announce(ed, cur->dot_line);
    }
    mark_changed(ed, wflag::EDIT);
    Line* header = ed.cb()->header;
    Line* lp = cur->dot_line;
    int d = cur->dot_offset;
    if (n <= 0) return TRUE;

    if (lp == header) {
        if (d != 0) {
            text_message(ed, "bug: linsert");
            return FALSE;
        }
        if (too_long(ed, n)) return FALSE;
        Line* fresh = line_alloc(ed, n);
        if (!fresh) return FALSE;
        std::memset(fresh->text, c, static_cast<std::size_t>(n));
        line_link_before(fresh, header);
        move_positions(ed, header, fresh, 0);
        cur->dot_offset = static_cast<int>(n);
        report(ed, TextChange::Kind::Lines, fresh, 0, 0, 1);
        undo_after(ed, fresh, 1);
        return TRUE;
    }

    int used = lp->used();
    if (too_long(ed, static_cast<long>(used) + n)) return FALSE;
    Line* result = lp;
    if (used + n > lp->capacity()) {
        Line* fresh = line_alloc(ed, used + n);
        if (!fresh) return FALSE;
        std::memcpy(fresh->text, lp->text, static_cast<std::size_t>(d));
        std::memcpy(fresh->text + d + n, lp->text + d, static_cast<std::size_t>(used - d));
        line_replace(ed, lp, fresh);
        result = fresh;
    } else {
        lp->set_used(static_cast<int>(used + n));
        std::memmove(lp->text + d + n, lp->text + d, static_cast<std::size_t>(used - d));
    }
    std::memset(result->text + d, c, static_cast<std::size_t>(n));

    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->top_line == lp) {
            wp->top_line = result;
            wp->top_row_offset = 0;
        }
        if (wp->dot_line == lp) {
            wp->dot_line = result;
            if (wp == cur || wp->dot_offset > d) wp->dot_offset = static_cast<int>(wp->dot_offset + n);
        }
        if (wp->mark_line == lp) {
            wp->mark_line = result;
            if (wp->mark_offset > d) wp->mark_offset = static_cast<int>(wp->mark_offset + n);
        }
    }
    report(ed, TextChange::Kind::Edit, result, d, 0, n);
    undo_after(ed, result, 0);
    return TRUE;
}

namespace {

// The lines that insert_text builds before it changes anything; freed
// unless taken into the ring.
struct Pieces {
    Editor& ed;
    std::vector<Line*> lines;
    ~Pieces() { for (Line* lp : lines) line_release(ed, lp); }
};

struct Bytes {
    const unsigned char* at;
    long n;
};

// A new line holding the bytes of a, b and c, from the heap with slack
// (typing goes on there) or carved from a block (the lines in between).
Line* piece(Editor& ed, bool slack, Bytes a, Bytes b = {nullptr, 0}, Bytes c = {nullptr, 0}) {
    int n = static_cast<int>(a.n + b.n + c.n);
    Line* lp = slack ? line_alloc(ed, n) : line_store_alloc(ed.line_store, n);
    if (!lp) {
        if (!slack) text_message(ed, "Can't get %d bytes", static_cast<int>(line_block_size(n)));
        return nullptr;
    }
    unsigned char* to = lp->text;
    for (Bytes part : {a, b, c}) {
        if (part.n) std::memcpy(to, part.at, static_cast<std::size_t>(part.n));
        to += part.n;
    }
    return lp;
}

}  // namespace

int insert_text(Editor& ed, const unsigned char* text, long n) {
    Window* cur = ed.cw();
    Line* header = ed.cb()->header;
    Line* lp = cur->dot_line;
    int d = cur->dot_offset;
    if (n <= 0) return TRUE;
    if (lp == header && d != 0) {
        text_message(ed, "bug: linsert");
        return FALSE;
    }

    // The segments between line breaks: seg[i], i = 0..m.
    std::vector<long> starts{0};
    for (const unsigned char* p = text; (p = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(text + n - p))));)
        starts.push_back(++p - text);
    std::size_t m = starts.size() - 1;
    auto seg_len = [&](std::size_t i) { return (i < m ? starts[i + 1] - 1 : n) - starts[i]; };
    auto seg = [&](std::size_t i) { return text + starts[i]; };
    bool at_end = lp == header;
    int used = at_end ? 0 : lp->used();
    int rest = used - d;
    if (m == 0) {
        if (too_long(ed, static_cast<long>(used) + n)) return FALSE;
    } else {
        if (too_long(ed, d + seg_len(0)) || too_long(ed, seg_len(m) + rest)) return FALSE;
        for (std::size_t i = 1; i < m; ++i)
            if (too_long(ed, seg_len(i))) return FALSE;
    }
    // Where a position standing exactly at the dot ends: before the first
    // byte that is not a line break, as the inserted bytes one by one leave it.
    std::size_t sticky = 0;
    while (sticky < m && seg_len(sticky) == 0) ++sticky;

    // Every line is made first, so a failure changes nothing. At the end of
    // the buffer the last segment makes a line only when some text does.
    Pieces made{ed, {}};
    bool any_text = n > static_cast<long>(m);
    std::size_t first_new = at_end ? 0 : 1;
    std::size_t last_new = at_end && !any_text ? m - 1 : m;
    Line* head = lp;
    if (!at_end && (m == 0 ? used + n : d + seg_len(0)) > lp->capacity()) {
        head = m == 0 ? piece(ed, true, {lp->text, d}, {text, n}, {lp->text + d, rest})
                      : piece(ed, true, {lp->text, d}, {seg(0), seg_len(0)});
        if (!head) return FALSE;
        made.lines.push_back(head);
    }
    if (m > 0 || at_end) {
        for (std::size_t i = first_new; i <= last_new; ++i) {
            bool tail = i == m;
            Line* fresh = tail ? piece(ed, true, {seg(i), seg_len(i)}, {at_end ? nullptr : lp->text + d, rest})
                               : piece(ed, i == 0, {seg(i), seg_len(i)});
            if (!fresh) return FALSE;
            made.lines.push_back(fresh);
        }
    }

    undo_before_change(ed, lp);
    announce(ed, lp);
    mark_changed(ed, m > 0 ? wflag::FULL : wflag::EDIT);
    std::vector<Line*> lines = std::move(made.lines);  // now owned by the ring
    if (head != lp) lines.erase(lines.begin());
    if (!at_end && head == lp) {
        if (m == 0) {
            std::memmove(lp->text + d + n, lp->text + d, static_cast<std::size_t>(rest));
            std::memcpy(lp->text + d, text, static_cast<std::size_t>(n));
            lp->set_used(static_cast<int>(used + n));
        } else {
            std::memcpy(lp->text + d, seg(0), static_cast<std::size_t>(seg_len(0)));
            lp->set_used(static_cast<int>(d + seg_len(0)));
        }
    }
    if (!at_end) lines.insert(lines.begin(), head);
    // lines[i] now holds segment i (at the end of the buffer, the header
    // stands for the last one when no line was made for it).
    if (head != lp) line_replace(ed, lp, head);
    for (std::size_t i = at_end ? 0 : 1; i < lines.size(); ++i) line_link_before(lines[i], at_end ? header : lines[i - 1]->fwd);
    auto line_of = [&](std::size_t i) { return i < lines.size() ? lines[i] : header; };
    Line* last = line_of(m);
    // The offset on the last line where the inserted text ends.
    long last_len = at_end && !any_text ? 0 : m == 0 ? d + n : seg_len(m);
    Line* first = at_end ? (lines.empty() ? header : lines.front()) : head;

    // Positions on the old line: before the dot they stay on the first line,
    // after it they move with the rest of the line to the last one.
    auto place = [&](Line*& line, int32_t& offset, bool dot_of_cur) {
        if (line != lp) return;
        long p = offset;
        if (p < d) {
            line = first;
        } else if (p > d || dot_of_cur) {
            line = last;
            p = p - d + last_len;
        } else if (m == 0) {
            line = first;
        } else {
            line = line_of(sticky);
            p = sticky == 0 ? d : 0;
        }
        offset = static_cast<int32_t>(p);
    };
    bool first_changed = at_end || head != lp || seg_len(0) > 0 || m == 0;
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->top_line == lp) {
            wp->top_line = first;
            if (first_changed) wp->top_row_offset = 0;
        }
        place(wp->dot_line, wp->dot_offset, wp == cur);
        if (wp->mark_line) place(wp->mark_line, wp->mark_offset, false);
    }
    if (!first_changed) keep_top_offsets(ed, first);
    long made_lines = at_end ? static_cast<long>(lines.size()) : static_cast<long>(m);
    // The line at the dot (none at the end) gave way to the lines that now
    // hold it and the text.
    text_changed(ed, {TextChange::Kind::Lines, ed.cb(), first, 0, at_end ? 0 : 1, static_cast<long>(lines.size()),
                      at_end ? 0 : used + 1});
    undo_after(ed, first, static_cast<int>(made_lines));
    return TRUE;
}

int split_line(Editor& ed) {
    Window* cur = ed.cw();
    undo_before_change(ed, cur->dot_line);
    announce(ed, cur->dot_line);
    mark_changed(ed, wflag::FULL);
    Line* lp = cur->dot_line;
    int d = cur->dot_offset;

    if (d == 0) {
        Line* fresh = line_alloc(ed, 0);
        if (!fresh) return FALSE;
        line_link_before(fresh, lp);
        for (Window* wp = ed.windows; wp; wp = wp->next) {
            if (wp->top_line == lp) {
                wp->top_line = fresh;
                wp->top_row_offset = 0;
            }
        }
        report(ed, TextChange::Kind::Lines, fresh, 0, 0, 1);
        undo_after(ed, fresh, 1);
        return TRUE;
    }

    int rest = lp->used() - d;
    Line* fresh = line_alloc(ed, rest);
    if (!fresh) return FALSE;
    std::memcpy(fresh->text, lp->text + d, static_cast<std::size_t>(rest));
    lp->set_used(static_cast<int>(d));
    line_link_before(fresh, lp->fwd);
    keep_top_offsets(ed, lp);
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->dot_line == lp && wp->dot_offset >= d) {
            wp->dot_line = fresh;
            wp->dot_offset = static_cast<int>(wp->dot_offset - d);
        }
        if (wp->mark_line == lp && wp->mark_offset >= d) {
            wp->mark_line = fresh;
            wp->mark_offset = static_cast<int>(wp->mark_offset - d);
        }
    }
    report(ed, TextChange::Kind::Split, lp, d, 0, 0);
    undo_after(ed, lp, 1);
    return TRUE;
}

namespace {

// Makes room for k more bytes at the end (direction 1) or the front (2) of
// the kill buffer; direction 0 needs none.
int kill_room(Editor& ed, int k, int direction) {
    KillBuffer& kb = ed.kill;
    if (direction == 1) {
        if (kb.capacity - kb.end < k && kill_grow(ed, 1, k) != TRUE) return FALSE;
    } else if (direction == 2) {
        if (kb.start < k && kill_grow(ed, 2, k) != TRUE) return FALSE;
    } else if (direction != 0) {
        text_fatal(ed, "broken ldelete call");
    }
    return TRUE;
}

// Stores k bytes in room made by kill_room. Prepended text goes after the
// `front` bytes this deletion already put in front, so one backward kill
// over several lines keeps its text in order.
void kill_put(KillBuffer& kb, const unsigned char* bytes, int k, int direction, int front) {
    if (direction == 1) {
        std::memcpy(kb.storage + kb.end, bytes, static_cast<std::size_t>(k));
        kb.end += k;
    } else if (direction == 2) {
        kb.start -= k;
        std::memmove(kb.storage + kb.start, kb.storage + kb.start + k, static_cast<std::size_t>(front));
        std::memcpy(kb.storage + kb.start + front, bytes, static_cast<std::size_t>(k));
    }
}

}  // namespace

int ldelete(Editor& ed, long n, int direction) {
    if (ed.kill.empty()) direction = 1;
    Window* cur = ed.cw();
    Line* header = ed.cb()->header;
    int front = 0;  // bytes this call has prepended
    while (n > 0) {
        Line* lp = cur->dot_line;
        int d = cur->dot_offset;
        if (lp == header) return FALSE;
        long chunk = std::min<long>(n, lp->used() - d);
        if (chunk == 0) {
            if (lp->fwd == header) return FALSE;
            // The room comes first, so a line end is never deleted without being killed.
            if (kill_room(ed, 1, direction) != TRUE) return FALSE;
            undo_before_join(ed, lp);
            mark_changed(ed, wflag::FULL);
            if (join_lines(ed) != TRUE) return FALSE;
            const unsigned char newline = '\n';
            kill_put(ed.kill, &newline, 1, direction, front);
            if (direction == 2) ++front;
            --n;
            continue;
        }
        undo_before_change(ed, lp);
        announce(ed, lp);
        mark_changed(ed, wflag::EDIT);
        // Never end the deletion between the two bytes of a pair.
        if (chunk_splits_pair(lp, d, chunk)) {
            ++chunk;
            ++n;
        }
        // The text reaches the kill buffer before it leaves the line.
        int k = static_cast<int>(chunk);
        if (kill_room(ed, k, direction) != TRUE) return FALSE;
        kill_put(ed.kill, lp->text + d, k, direction, front);
        if (direction == 2) front += k;
        std::memmove(lp->text + d, lp->text + d + chunk, static_cast<std::size_t>(lp->used() - d - chunk));
        lp->set_used(static_cast<int>(lp->used() - chunk));
        keep_top_offsets(ed, lp);
        for (Window* wp = ed.windows; wp; wp = wp->next) {
            if (wp->dot_line == lp && wp->dot_offset >= d)
                wp->dot_offset = static_cast<int>(std::max<long>(d, wp->dot_offset - chunk));
            if (wp->mark_line == lp && wp->mark_offset >= d)
                wp->mark_offset = static_cast<int>(std::max<long>(d, wp->mark_offset - chunk));
        }
        report(ed, TextChange::Kind::Edit, lp, d, chunk, 0);
        undo_after(ed, lp, 0);
        n -= chunk;
    }
    return TRUE;
}

int join_lines(Editor& ed) {
    Window* cur = ed.cw();
    Line* lp = cur->dot_line;
    Line* next = lp->fwd;
    Line* header = ed.cb()->header;
    if (next == header || lp == header) return TRUE;
    int old_used = lp->used();
    if (too_long(ed, static_cast<long>(old_used) + next->used())) return FALSE;
    undo_before_join(ed, lp);
    announce(ed, lp);

    if (next->used() <= lp->capacity() - lp->used()) {
        std::memcpy(lp->text + lp->used(), next->text, static_cast<std::size_t>(next->used()));
        move_positions(ed, next, lp, old_used);
        lp->set_used(static_cast<int>(lp->used() + next->used()));
        line_unlink(next);
        line_release(ed, next);
        report(ed, TextChange::Kind::Join, lp, old_used, 0, 0);
        undo_after(ed, lp, -1);
        return TRUE;
    }

    Line* fresh = line_alloc_exact(ed, old_used + next->used());
    if (!fresh) return FALSE;
    std::memcpy(fresh->text, lp->text, static_cast<std::size_t>(old_used));
    std::memcpy(fresh->text + old_used, next->text, static_cast<std::size_t>(next->used()));
    move_positions(ed, lp, fresh, 0);
    move_positions(ed, next, fresh, old_used);
    line_unlink(next);
    line_replace(ed, lp, fresh);
    line_release(ed, next);
    report(ed, TextChange::Kind::Join, fresh, old_used, 0, 0);
    undo_after(ed, fresh, -1);
    return TRUE;
}

void line_free(Editor& ed, Line* lp) {
    Line* next = lp->fwd;
    undo_before_change(ed, lp);
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->top_line == lp) {
            wp->top_line = next;
            wp->top_row_offset = 0;
        }
        if (wp->dot_line == lp) {
            wp->dot_line = next;
            wp->dot_offset = 0;
        }
        if (wp->mark_line == lp) {
            wp->mark_line = next;
            wp->mark_offset = 0;
        }
    }
    for (Buffer* bp = ed.buffers; bp; bp = bp->next) {
        if (bp->window_count != 0) continue;
        if (bp->saved_dot == lp) {
            bp->saved_dot = next;
            bp->saved_dot_offset = 0;
        }
        if (bp->saved_mark == lp) {
            bp->saved_mark = next;
            bp->saved_mark_offset = 0;
        }
    }
    line_unlink(lp);
    line_release(ed, lp);
    undo_after(ed, next, -1);
}

void line_will_change(Editor& ed, Line* lp) {
    undo_before_change(ed, lp);
    text_changed(ed, {TextChange::Kind::Rewrite, ed.cb(), lp});
}

void text_lines_linked(Editor& ed, Line* lp, long count) {
    undo_lines_linked(ed, lp, count);
    if (count > 0) text_changed(ed, {TextChange::Kind::Linked, ed.cb(), lp, 0, 0, count});
}

namespace {

// Whether ldelete of n bytes at the dot would take one byte more to end
// at the end of a 2-byte character.
bool deletion_rounds_up(const Editor& ed, long n) {
    const Line* header = ed.cb()->header;
    const Line* lp = ed.cw()->dot_line;
    int d = ed.cw()->dot_offset;
    while (n > 0 && lp != header) {
        long chunk = std::min<long>(n, lp->used() - d);
        if (chunk == 0) {  // a line break
            lp = lp->fwd;
            d = 0;
            --n;
            continue;
        }
        if (chunk_splits_pair(lp, d, chunk)) return true;
        n -= chunk;
        d = static_cast<int>(d + chunk);
    }
    return false;
}

// Deletes exactly n bytes at the dot. Where ldelete rounds the deletion up
// to the end of a 2-byte character, the extra byte is given back as a
// space, for the overwriting that follows to replace.
int delete_exactly(Editor& ed, long n) {
    bool rounds = deletion_rounds_up(ed, n);
    if (ldelete(ed, n, 0) != TRUE) return FALSE;
    if (!rounds) return TRUE;
    int offset = ed.cw()->dot_offset;
    if (linsert(ed, 1, ' ') != TRUE) return FALSE;
    ed.cw()->dot_offset = offset;
    return TRUE;
}

}  // namespace

int replace_before_dot(Editor& ed, int plen, const char* text, bool exact) {
    backward_char(ed, arg::ANY | arg::QUIET, plen);
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    const Line* lp = wp->dot_line;
    int start = wp->dot_offset;
    bool capitalise = false;
    bool all_upper = false;
    if (!exact && start < lp->used() && chars::is_upper(lp->text[start])) {
        capitalise = true;
        all_upper = start + 1 < lp->used() && chars::is_upper(lp->text[start + 1]);
    }

    // Make the old text exactly as long as the new, then overwrite it.
    int r = static_cast<int>(std::strlen(text));
    if (r < plen) {
        if (delete_exactly(ed, plen - r) != TRUE) return FALSE;
    } else if (r > plen) {
        if (linsert(ed, r - plen, ' ') != TRUE) return FALSE;
    }
    wp->dot_offset = start;

    for (int i = 0; i < r; ++i) {
        int c = static_cast<unsigned char>(text[i]);
        if (all_upper || (capitalise && i == 0)) c = chars::to_upper(c);
        Line* dl = wp->dot_line;
        if (c == '\n') {
            if (wp->dot_offset == dl->used()) forward_char(ed, arg::QUIET, 1);
            else if (delete_exactly(ed, 1) == TRUE) split_line(ed);
        } else if (dl == header) {
            linsert(ed, 1, c);
        } else if (wp->dot_offset == dl->used()) {
            // A line break of the old text stands here.
            if (ldelete(ed, 1, 0) == TRUE) linsert(ed, 1, c);
        } else {
            line_will_change(ed, dl);
            dl->text[wp->dot_offset++] = static_cast<unsigned char>(c);
        }
    }
    mark_changed(ed, wflag::FULL);
    return TRUE;
}

}  // namespace qe
