#include "text/line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/chars.h"
#include "text/line_store.h"
#include "text/positions.h"
#include "text/text_change.h"
#include "text/text_state.h"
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
    case K::Lines:
        b->text_bytes += (c.added_bytes >= 0 ? c.added_bytes : bytes_of(c.line, c.added)) - c.removed_bytes;
        break;
    case K::Linked: b->text_bytes += bytes_of(c.line->fwd, c.added); break;
    default: break;
    }
}

}  // namespace

void text_changed(TextState& ts, const TextChange& change) {
    follow_length(change.buffer, change);
    // The layout of a changed line holds up to the change.
    switch (change.kind) {
    case TextChange::Kind::Edit:
    case TextChange::Kind::Split:
    case TextChange::Kind::Join:
        row_marks_forget(ts.row_marks, change.line, change.offset);
        break;
    case TextChange::Kind::Lines:  // the first may be the old line, changed in place
    case TextChange::Kind::Rewrite:
        row_marks_forget(ts.row_marks, change.line, 0);
        break;
    default:
        break;
    }
    if (ts.text_changes.changed) ts.text_changes.changed(ts, change);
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

Line* line_alloc_exact(TextState& ts, int n) {
    if (n < 0 || n > ts.line_store.line_max) {
        text_message(ts, "Line too long");
        return nullptr;
    }
    std::size_t block = line_block_size(n);
    void* room = std::malloc(block);
    if (!room) {
        text_message(ts, "Can't get %ld bytes", static_cast<long>(block));
        return nullptr;
    }
    return line_make(room, block, n);
}

Line* line_alloc(TextState& ts, long n) {
    if (n < 0 || n > ts.line_store.line_max) return nullptr;  // callers check the length first
    long room = (n / 16 + 1) * 16;  // the smallest multiple of 16 above n
    if (n > LINE_SHORT_MAX) room += n / 8;
    if (room > ts.line_store.line_max) room = n;
    if (n <= LINE_SHORT_MAX && room > LINE_SHORT_MAX) room = n;  // stays a short line
    Line* lp = line_alloc_exact(ts, static_cast<int>(room));
    if (lp) lp->set_used(n);
    return lp;
}

void line_release(TextState& ts, Line* lp) {
    row_marks_forget(ts.row_marks, lp, 0);
    if (!line_store_release(ts.line_store, lp)) std::free(lp->room());
}

void line_replace(TextState& ts, Line* old, Line* fresh) {
    fresh->fwd = old->fwd;
    fresh->back = old->back;
    old->back->fwd = fresh;
    old->fwd->back = fresh;
    line_release(ts, old);
}

void line_free_ring(TextState& ts, Line* header) {
    while (header->fwd != header) {
        Line* lp = header->fwd;
        line_unlink(lp);
        line_release(ts, lp);
    }
    line_release(ts, header);
}

void mark_changed(TextState& ts, int flags) {
    Buffer* bp = ts.cb();
    if (!(bp->flags & bflag::CHANGED)) {
        bp->flags |= bflag::CHANGED;
        flags |= wflag::MODE;
        undo_note_clean(ts);
    }
    for (Window* wp = ts.windows; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->flags |= flags;
        if (wp != ts.cw()) wp->flags |= wflag::FULL;
    }
}

void mark_windows(TextState& ts, Buffer* bp, int flags) {
    for (Window* wp = ts.windows; wp; wp = wp->next)
        if (!bp || wp->buffer == bp) wp->flags |= flags;
}

void mark_mode_lines(TextState& ts, Buffer* bp) { mark_windows(ts, bp, wflag::MODE); }

namespace {

// What every change of the current buffer at lp reports before it is made:
// to the undo history (which keeps lp's text), to the listener, and, unless
// `window_flags` is NO_REDRAW, to the windows on the buffer.
using K = TextChange::Kind;
constexpr int NO_REDRAW = -1;
void begin_change(TextState& ts, Line* lp, int window_flags, bool join = false) {
    if (join) undo_before_join(ts, lp);
    else undo_before_change(ts, lp);
    text_changed(ts, {TextChange::Kind::Before, ts.cb(), lp});
    if (window_flags != NO_REDRAW) mark_changed(ts, window_flags);
}

// And once it is made: the positions follow it, the listener is told, and
// the undo history learns which line now stands first and how many lines
// came or went.
void end_change(TextState& ts, TextChange&& c) {
    c.buffer = ts.cb();
    positions_follow(ts, c);
    text_changed(ts, c);
    long lines = 0;
    switch (c.kind) {
    case TextChange::Kind::Split: lines = 1; break;
    case TextChange::Kind::Join: lines = -1; break;
    case TextChange::Kind::Lines: lines = c.added - c.removed; break;
    default: break;
    }
    undo_after(ts, c.line, static_cast<int>(lines));
}

bool too_long(TextState& ts, long n) {
    if (n <= ts.line_store.line_max) return false;
    text_message(ts, "Line too long");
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

}  // namespace

int linsert(TextState& ts, int n, int c) {
    Window* cur = ts.cw();
    if (n <= 0) {
        mark_changed(ts, wflag::EDIT);
        return TRUE;
    }
    begin_change(ts, cur->dot_line, wflag::EDIT);
    Line* header = ts.cb()->header;
    Line* lp = cur->dot_line;
    int d = cur->dot_offset;

    if (lp == header) {
        if (d != 0) {
            text_message(ts, "bug: linsert");
            return FALSE;
        }
        if (too_long(ts, n)) return FALSE;
        Line* fresh = line_alloc(ts, n);
        if (!fresh) return FALSE;
        std::memset(fresh->text, c, static_cast<std::size_t>(n));
        line_link_before(fresh, header);
        end_change(ts, {.kind = K::Lines, .line = fresh, .added = 1, .was = header, .end_line = fresh, .end_offset = n});
        return TRUE;
    }

    int used = lp->used();
    if (too_long(ts, static_cast<long>(used) + n)) return FALSE;
    Line* result = lp;
    if (used + n > lp->capacity()) {
        Line* fresh = line_alloc(ts, used + n);
        if (!fresh) return FALSE;
        std::memcpy(fresh->text, lp->text, static_cast<std::size_t>(d));
        std::memcpy(fresh->text + d + n, lp->text + d, static_cast<std::size_t>(used - d));
        line_replace(ts, lp, fresh);
        result = fresh;
    } else {
        lp->set_used(static_cast<int>(used + n));
        std::memmove(lp->text + d + n, lp->text + d, static_cast<std::size_t>(used - d));
    }
    std::memset(result->text + d, c, static_cast<std::size_t>(n));
    end_change(ts, {.kind = K::Edit, .line = result, .offset = d, .added = n, .was = lp, .end_line = result,
                    .end_offset = d + n});
    return TRUE;
}

namespace {

// The lines that insert_text builds before it changes anything; freed
// unless taken into the ring.
struct Pieces {
    TextState& ts;
    std::vector<Line*> lines;
    ~Pieces() { for (Line* lp : lines) line_release(ts, lp); }
};

struct Bytes {
    const unsigned char* at;
    long n;
};

// A new line holding the bytes of a, b and c, from the heap with slack
// (typing goes on there) or carved from a block (the lines in between).
Line* piece(TextState& ts, bool slack, Bytes a, Bytes b = {nullptr, 0}, Bytes c = {nullptr, 0}) {
    int n = static_cast<int>(a.n + b.n + c.n);
    Line* lp = slack ? line_alloc(ts, n) : line_store_alloc(ts.line_store, n);
    if (!lp) {
        if (!slack) text_message(ts, "Can't get %d bytes", static_cast<int>(line_block_size(n)));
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

int insert_text(TextState& ts, const unsigned char* text, long n, long* breaks) {
    Window* cur = ts.cw();
    Line* header = ts.cb()->header;
    Line* lp = cur->dot_line;
    int d = cur->dot_offset;
    if (breaks) *breaks = 0;
    if (n <= 0) return TRUE;
    if (lp == header && d != 0) {
        text_message(ts, "bug: linsert");
        return FALSE;
    }

    // The segments between line breaks: seg[i], i = 0..m.
    std::vector<long> starts{0};
    for (const unsigned char* p = text; (p = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(text + n - p))));)
        starts.push_back(++p - text);
    std::size_t m = starts.size() - 1;
    if (breaks) *breaks = static_cast<long>(m);
    auto seg_len = [&](std::size_t i) { return (i < m ? starts[i + 1] - 1 : n) - starts[i]; };
    auto seg = [&](std::size_t i) { return text + starts[i]; };
    bool at_end = lp == header;
    int used = at_end ? 0 : lp->used();
    int rest = used - d;
    if (m == 0) {
        if (too_long(ts, static_cast<long>(used) + n)) return FALSE;
    } else {
        if (too_long(ts, d + seg_len(0)) || too_long(ts, seg_len(m) + rest)) return FALSE;
        for (std::size_t i = 1; i < m; ++i)
            if (too_long(ts, seg_len(i))) return FALSE;
    }
    // Every line is made first, so a failure changes nothing. At the end of
    // the buffer the last segment makes a line only when some text does.
    Pieces made{ts, {}};
    bool any_text = n > static_cast<long>(m);
    std::size_t first_new = at_end ? 0 : 1;
    std::size_t last_new = at_end && !any_text ? m - 1 : m;
    Line* head = lp;
    if (!at_end && (m == 0 ? used + n : d + seg_len(0)) > lp->capacity()) {
        head = m == 0 ? piece(ts, true, {lp->text, d}, {text, n}, {lp->text + d, rest})
                      : piece(ts, true, {lp->text, d}, {seg(0), seg_len(0)});
        if (!head) return FALSE;
        made.lines.push_back(head);
    }
    if (m > 0 || at_end) {
        for (std::size_t i = first_new; i <= last_new; ++i) {
            bool tail = i == m;
            Line* fresh = tail ? piece(ts, true, {seg(i), seg_len(i)}, {at_end ? nullptr : lp->text + d, rest})
                               : piece(ts, i == 0, {seg(i), seg_len(i)});
            if (!fresh) return FALSE;
            made.lines.push_back(fresh);
        }
    }

    begin_change(ts, lp, m > 0 ? wflag::FULL : wflag::EDIT);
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
    if (head != lp) line_replace(ts, lp, head);
    for (std::size_t i = at_end ? 0 : 1; i < lines.size(); ++i) line_link_before(lines[i], at_end ? header : lines[i - 1]->fwd);
    Line* last = m < lines.size() ? lines[m] : header;
    // The offset on the last line where the inserted text ends.
    long last_len = at_end && !any_text ? 0 : m == 0 ? d + n : seg_len(m);
    Line* first = at_end ? (lines.empty() ? header : lines.front()) : head;
    // The line at the dot (none at the end) gave way to the lines that now
    // hold it and the text.
    end_change(ts, {.kind = K::Lines, .line = first, .offset = d, .removed = at_end ? 0 : 1,
                    .added = static_cast<long>(lines.size()), .removed_bytes = at_end ? 0 : used + 1,
                    .added_bytes = used + n - static_cast<long>(m) + static_cast<long>(lines.size()), .was = lp,
                    .end_line = last, .end_offset = static_cast<int>(last_len)});
    return TRUE;
}

int split_line(TextState& ts) {
    Window* cur = ts.cw();
    begin_change(ts, cur->dot_line, wflag::FULL);
    Line* lp = cur->dot_line;
    int d = cur->dot_offset;

    if (d == 0) {
        // An empty line before lp: what stood on lp stays there.
        Line* fresh = line_alloc(ts, 0);
        if (!fresh) return FALSE;
        line_link_before(fresh, lp);
        end_change(ts, {.kind = K::Lines, .line = fresh, .added = 1, .was = lp, .end_line = lp});
        return TRUE;
    }

    int rest = lp->used() - d;
    Line* fresh = line_alloc(ts, rest);
    if (!fresh) return FALSE;
    std::memcpy(fresh->text, lp->text + d, static_cast<std::size_t>(rest));
    lp->set_used(static_cast<int>(d));
    line_link_before(fresh, lp->fwd);
    end_change(ts, {.kind = K::Split, .line = lp, .offset = d, .was = lp, .end_line = fresh});
    return TRUE;
}

namespace {

// Makes room for k more bytes at the end (direction 1) or the front (2) of
// the kill buffer; direction 0 needs none.
int kill_room(TextState& ts, long k, int direction) {
    KillBuffer& kb = ts.kill;
    if (direction == 1) {
        if (kb.capacity - kb.end < k && kill_grow(ts, 1, k) != TRUE) return FALSE;
    } else if (direction == 2) {
        if (kb.start < k && kill_grow(ts, 2, k) != TRUE) return FALSE;
    } else if (direction != 0) {
        text_fatal(ts, "broken ldelete call");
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

// A deletion from the dot that crosses line ends, made as one change: the
// lines from the dot line through the line where it ends go, and one line
// holds the dot line's head and that line's tail. The kill buffer, the undo
// history and the listener each take the text once. What the line-by-line
// deletion would delete, this deletes, and its result; a refusal (no room
// in the kill buffer, a line too long or no memory for it) comes before
// anything changes.
int delete_across_lines(TextState& ts, long n, int direction) {
    Window* cur = ts.cw();
    Line* header = ts.cb()->header;
    Line* first = cur->dot_line;
    int d = cur->dot_offset;
    // Where it ends: offset e of line last, `left` bytes short when the
    // buffer ends first.
    Line* last = first;
    long e = d;
    long left = n;
    long following = 0;      // lines after first that go
    long bytes = 0;          // deleted, a line end counting one
    long removed_bytes = 0;  // what the lines first..last held, a line break each
    for (;;) {
        long chunk = std::min<long>(left, last->used() - e);
        left -= chunk;
        e += chunk;
        bytes += chunk;
        if (left == 0 || last->fwd == header) break;
        removed_bytes += last->used() + 1;
        last = last->fwd;
        e = 0;
        --left;
        ++bytes;
        ++following;
    }
    removed_bytes += last->used() + 1;
    // Never end the deletion between the two bytes of a pair.
    if (left == 0 && e > 0 && chunk_splits_pair(last, 0, e)) {
        ++e;
        ++bytes;
    }
    long rest = last->used() - e;
    if (too_long(ts, d + rest)) return FALSE;
    if (kill_room(ts, bytes, direction) != TRUE) return FALSE;
    Line* result = first;
    if (d + rest > first->capacity()) {
        result = line_alloc_exact(ts, static_cast<int>(d + rest));
        if (!result) return FALSE;
    }

    undo_before_lines(ts, first, following, static_cast<std::size_t>(removed_bytes));
    text_changed(ts, {TextChange::Kind::Before, ts.cb(), first});
    mark_changed(ts, wflag::EDIT | wflag::FULL);
    // The text reaches the kill buffer before it leaves the lines, in order
    // whichever end it goes to.
    KillBuffer& kb = ts.kill;
    if (direction != 0) {
        unsigned char* to = kb.storage + (direction == 1 ? kb.end : kb.start - bytes);
        prefault(to, static_cast<std::size_t>(bytes));
        int from = d;
        for (Line* lp = first;; lp = lp->fwd, from = 0) {
            int k = lp == last ? static_cast<int>(e) - from : lp->used() - from;
            std::memcpy(to, lp->text + from, static_cast<std::size_t>(k));
            to += k;
            if (lp == last) break;
            *to++ = '\n';
        }
        if (direction == 1) kb.end += static_cast<int>(bytes);
        else kb.start -= static_cast<int>(bytes);
    }
    const unsigned char* tail = last->text + e;
    if (result != first) std::memcpy(result->text, first->text, static_cast<std::size_t>(d));
    std::memcpy(result->text + d, tail, static_cast<std::size_t>(rest));
    result->set_used(d + rest);
    TextChange c{.kind = K::Lines, .buffer = ts.cb(), .line = result, .offset = d, .removed = following + 1,
                 .added = 1, .removed_bytes = removed_bytes, .added_bytes = d + rest + 1, .was = first, .end_line = result, .end_offset = d,
                 .joined = last, .cut = static_cast<int>(e)};
    // The positions follow while the lines they stand on are still there.
    positions_follow(ts, c);
    Line* after = last->fwd;
    Line* lp = result == first ? first->fwd : first;
    if (result != first) line_link_before(result, first);
    result->fwd = after;
    after->back = result;
    while (lp != after) {
        Line* next = lp->fwd;
        line_release(ts, lp);
        lp = next;
    }
    text_changed(ts, c);
    undo_after(ts, result, static_cast<int>(-following));
    return left == 0 ? TRUE : FALSE;
}

}  // namespace

int ldelete(TextState& ts, long n, int direction) {
    if (ts.kill.empty()) direction = 1;
    const Line* lp = ts.cw()->dot_line;
    if (lp != ts.cb()->header && n > lp->used() - ts.cw()->dot_offset && lp->fwd != ts.cb()->header)
        return delete_across_lines(ts, n, direction);
    return ldelete_each_line(ts, n, direction);
}

int ldelete_each_line(TextState& ts, long n, int direction) {
    if (ts.kill.empty()) direction = 1;
    Window* cur = ts.cw();
    Line* header = ts.cb()->header;
    int front = 0;  // bytes this call has prepended
    while (n > 0) {
        Line* lp = cur->dot_line;
        int d = cur->dot_offset;
        if (lp == header) return FALSE;
        long chunk = std::min<long>(n, lp->used() - d);
        if (chunk == 0) {
            if (lp->fwd == header) return FALSE;
            // The room comes first, so a line end is never deleted without being killed.
            if (kill_room(ts, 1, direction) != TRUE) return FALSE;
            undo_before_join(ts, lp);
            mark_changed(ts, wflag::FULL);  // join_lines leaves the redraw to its caller
            if (join_lines(ts) != TRUE) return FALSE;
            const unsigned char newline = '\n';
            kill_put(ts.kill, &newline, 1, direction, front);
            if (direction == 2) ++front;
            --n;
            continue;
        }
        begin_change(ts, lp, wflag::EDIT);
        // Never end the deletion between the two bytes of a pair.
        if (chunk_splits_pair(lp, d, chunk)) {
            ++chunk;
            ++n;
        }
        // The text reaches the kill buffer before it leaves the line.
        int k = static_cast<int>(chunk);
        if (kill_room(ts, k, direction) != TRUE) return FALSE;
        kill_put(ts.kill, lp->text + d, k, direction, front);
        if (direction == 2) front += k;
        std::memmove(lp->text + d, lp->text + d + chunk, static_cast<std::size_t>(lp->used() - d - chunk));
        lp->set_used(static_cast<int>(lp->used() - chunk));
        end_change(ts, {.kind = K::Edit, .line = lp, .offset = d, .removed = chunk, .was = lp, .end_line = lp,
                        .end_offset = d});
        n -= chunk;
    }
    return TRUE;
}

int join_lines(TextState& ts) {
    Window* cur = ts.cw();
    Line* lp = cur->dot_line;
    Line* next = lp->fwd;
    Line* header = ts.cb()->header;
    if (next == header || lp == header) return TRUE;
    int old_used = lp->used();
    if (too_long(ts, static_cast<long>(old_used) + next->used())) return FALSE;
    begin_change(ts, lp, NO_REDRAW, true);

    if (next->used() <= lp->capacity() - lp->used()) {
        std::memcpy(lp->text + lp->used(), next->text, static_cast<std::size_t>(next->used()));
        lp->set_used(static_cast<int>(lp->used() + next->used()));
        line_unlink(next);
        line_release(ts, next);
        end_change(ts, {.kind = K::Join, .line = lp, .offset = old_used, .was = lp, .joined = next});
        return TRUE;
    }

    Line* fresh = line_alloc_exact(ts, old_used + next->used());
    if (!fresh) return FALSE;
    std::memcpy(fresh->text, lp->text, static_cast<std::size_t>(old_used));
    std::memcpy(fresh->text + old_used, next->text, static_cast<std::size_t>(next->used()));
    line_unlink(next);
    line_replace(ts, lp, fresh);
    line_release(ts, next);
    end_change(ts, {.kind = K::Join, .line = fresh, .offset = old_used, .was = lp, .joined = next});
    return TRUE;
}

void line_free(TextState& ts, Line* lp) {
    Line* next = lp->fwd;
    undo_before_change(ts, lp);
    positions_follow(ts, {.kind = K::Unlinked, .line = next, .was = lp});
    line_unlink(lp);
    line_release(ts, lp);
    undo_after(ts, next, -1);
}

void line_will_change(TextState& ts, Line* lp) {
    undo_before_change(ts, lp);
    text_changed(ts, {TextChange::Kind::Rewrite, ts.cb(), lp});
}

void text_lines_linked(TextState& ts, Line* lp, long count) {
    undo_lines_linked(ts, lp, count);
    if (count > 0) text_changed(ts, {TextChange::Kind::Linked, ts.cb(), lp, 0, 0, count});
}

namespace {

// Whether ldelete of n bytes at the dot would take one byte more to end
// at the end of a 2-byte character.
bool deletion_rounds_up(const TextState& ts, long n) {
    const Line* header = ts.cb()->header;
    const Line* lp = ts.cw()->dot_line;
    int d = ts.cw()->dot_offset;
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
int delete_exactly(TextState& ts, long n) {
    bool rounds = deletion_rounds_up(ts, n);
    if (ldelete(ts, n, 0) != TRUE) return FALSE;
    if (!rounds) return TRUE;
    int offset = ts.cw()->dot_offset;
    if (linsert(ts, 1, ' ') != TRUE) return FALSE;
    ts.cw()->dot_offset = offset;
    return TRUE;
}

// Moves the current window's dot n bytes back, a line end counting one, and
// then to the first byte of the character it stands in (counted from the
// line start); at the start of the buffer it stops there.
void dot_back(TextState& ts, int n) {
    Window* wp = ts.cw();
    for (int i = 0; i < n; ++i) {
        if (wp->dot_offset > 0) {
            --wp->dot_offset;
            continue;
        }
        Line* prev = wp->dot_line->back;
        if (prev == ts.cb()->header) return;
        wp->dot_line = prev;
        wp->dot_offset = prev->used();
        wp->flags |= wflag::MOVED;
    }
    const Line* lp = wp->dot_line;
    wp->dot_offset = static_cast<int>(chars::boundary_at_or_before(lp->text, lp->used(), wp->dot_offset));
}

}  // namespace

int replace_before_dot(TextState& ts, int plen, const char* text, bool exact) {
    dot_back(ts, plen);
    Window* wp = ts.cw();
    Line* header = ts.cb()->header;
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
        if (delete_exactly(ts, plen - r) != TRUE) return FALSE;
    } else if (r > plen) {
        if (linsert(ts, r - plen, ' ') != TRUE) return FALSE;
    }
    wp->dot_offset = start;

    for (int i = 0; i < r; ++i) {
        int c = static_cast<unsigned char>(text[i]);
        if (all_upper || (capitalise && i == 0)) c = chars::to_upper(c);
        Line* dl = wp->dot_line;
        if (c == '\n') {
            if (wp->dot_offset == dl->used()) {
                // Over the line break of the old text, where there is one.
                if (dl != header && dl->fwd != header) {
                    wp->dot_line = dl->fwd;
                    wp->dot_offset = 0;
                    wp->flags |= wflag::MOVED;
                }
            }
            else if (delete_exactly(ts, 1) == TRUE) split_line(ts);
        } else if (dl == header) {
            linsert(ts, 1, c);
        } else if (wp->dot_offset == dl->used()) {
            // A line break of the old text stands here.
            if (ldelete(ts, 1, 0) == TRUE) linsert(ts, 1, c);
        } else {
            line_will_change(ts, dl);
            dl->text[wp->dot_offset++] = static_cast<unsigned char>(c);
        }
    }
    mark_changed(ts, wflag::FULL);
    return TRUE;
}

}  // namespace qe
