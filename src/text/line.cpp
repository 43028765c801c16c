#include "text/line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

void line_release(TextState& ts, Line* lp, LineBlock** last) {
    row_marks_forget(ts.row_marks, lp, 0);
    if (!line_store_release(ts.line_store, lp, last)) std::free(lp->room());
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

// The lines that insert_text builds before it changes anything, chained
// through their links (in no ring yet); freed unless taken into the ring.
struct Chain {
    TextState& ts;
    Line* first = nullptr;
    Line* last = nullptr;
    long count = 0;
    ~Chain() {
        for (Line* lp = first; lp;) {
            Line* next = lp->fwd;
            line_release(ts, lp);
            lp = next;
        }
    }
    void add(Line* lp) {
        lp->back = last;
        lp->fwd = nullptr;
        (last ? last->fwd : first) = lp;
        last = lp;
        ++count;
    }
    Line* take() {
        Line* lp = first;
        first = last = nullptr;
        return lp;
    }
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
    bool at_end = lp == header;
    int used = at_end ? 0 : lp->used();
    int rest = used - d;
    const unsigned char* end = text + n;
    auto next_break = [end](const unsigned char* from) {
        return static_cast<const unsigned char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    };

    // The segments between line breaks, m + 1 of them: the first joins the
    // head of the dot line, the last its rest, and each one in between
    // makes a line of its own, carved from a block as it is found. Every
    // line is made first, so a failure changes nothing.
    const unsigned char* nl = next_break(text);
    long m = 0;
    long first_len = (nl ? nl : end) - text;
    const unsigned char* last_seg = text;
    long last_len = n;
    Chain middle{ts};
    if (!nl) {
        if (too_long(ts, static_cast<long>(used) + n)) return FALSE;
    } else {
        if (too_long(ts, d + first_len)) return FALSE;
        const unsigned char* p = nl + 1;
        for (m = 1; (nl = next_break(p)); p = nl + 1, ++m) {
            if (too_long(ts, nl - p)) return FALSE;
            Line* fresh = piece(ts, false, {p, nl - p});
            if (!fresh) return FALSE;
            middle.add(fresh);
        }
        last_seg = p;
        last_len = end - p;
        if (too_long(ts, last_len + rest)) return FALSE;
    }
    if (breaks) *breaks = m;
    // The line of the first segment: the dot line where it has room; at the
    // end of the buffer the last segment makes a line only when some text does.
    bool any_text = n > m;
    Chain ends{ts};
    Line* head = lp;
    if (at_end) {
        head = piece(ts, true, {text, first_len});
    } else if ((m == 0 ? used + n : d + first_len) > lp->capacity()) {
        head = m == 0 ? piece(ts, true, {lp->text, d}, {text, n}, {lp->text + d, rest})
                      : piece(ts, true, {lp->text, d}, {text, first_len});
    }
    if (!head) return FALSE;
    if (head != lp) ends.add(head);
    Line* tail = nullptr;
    if (m > 0 && (!at_end || any_text)) {
        tail = piece(ts, true, {last_seg, last_len}, {at_end ? nullptr : lp->text + d, rest});
        if (!tail) return FALSE;
        ends.add(tail);
    }

    begin_change(ts, lp, m > 0 ? wflag::FULL : wflag::EDIT);
    ends.take();  // now owned by the ring
    if (!at_end && head == lp) {
        if (m == 0) {
            std::memmove(lp->text + d + n, lp->text + d, static_cast<std::size_t>(rest));
            std::memcpy(lp->text + d, text, static_cast<std::size_t>(n));
            lp->set_used(static_cast<int>(used + n));
        } else {
            std::memcpy(lp->text + d, text, static_cast<std::size_t>(first_len));
            lp->set_used(static_cast<int>(d + first_len));
        }
    }
    if (at_end) line_link_before(head, header);
    else if (head != lp) line_replace(ts, lp, head);
    Line* prev = head;
    long lines = 1 + middle.count + (tail ? 1 : 0);
    for (Line* x = middle.take(); x;) {
        Line* next = x->fwd;
        line_link_before(x, prev->fwd);
        prev = x;
        x = next;
    }
    if (tail) line_link_before(tail, prev->fwd);
    // The text ends on the last segment's line (the header at the end of the
    // buffer when that made none), after the segment.
    Line* last = m == 0 ? head : tail ? tail : header;
    long end_offset = m == 0 ? d + n : tail ? last_len : 0;
    // The line at the dot (none at the end) gave way to the lines that now
    // hold it and the text.
    end_change(ts, {.kind = K::Lines, .line = head, .offset = d, .removed = at_end ? 0 : 1, .added = lines,
                    .removed_bytes = at_end ? 0 : used + 1, .added_bytes = used + n - m + lines, .was = lp,
                    .end_line = last, .end_offset = static_cast<int>(end_offset)});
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
    LineBlock* block = nullptr;
    while (lp != after) {
        Line* next = lp->fwd;
        line_release(ts, lp, &block);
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
