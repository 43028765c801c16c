#include "text/undo_history.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codecs/chars.h"
#include "text/line.h"
#include "text/line_store.h"
#include "text/positions.h"
#include "text/text_change.h"
#include "text/text_state.h"

namespace qe {

ByteRun& ByteRun::operator=(ByteRun&& o) noexcept {
    if (this != &o) {
        std::free(p_);
        p_ = o.p_, n_ = o.n_, cap_ = o.cap_;
        o.p_ = nullptr, o.n_ = o.cap_ = 0;
    }
    return *this;
}

ByteRun::~ByteRun() { std::free(p_); }

void ByteRun::reserve(std::size_t more) {
    if (n_ + more <= cap_) return;
    void* p = std::realloc(p_, n_ + more);
    if (!p) throw std::bad_alloc();
    p_ = static_cast<unsigned char*>(p);
    cap_ = n_ + more;
    prefault(p_ + n_, more);
}

void ByteRun::append(const unsigned char* bytes, std::size_t n) {
    if (n_ + n > cap_) {
        std::size_t cap = std::max({n_ + n, 2 * cap_, std::size_t{64}});
        void* p = std::realloc(p_, cap);
        if (!p) throw std::bad_alloc();
        p_ = static_cast<unsigned char*>(p);
        cap_ = cap;
    }
    if (n) std::memcpy(p_ + n_, bytes, n);
    n_ += n;
}

namespace {

// Room for one more length first, so that a failure leaves both runs as they were.
void room_for_one(std::vector<uint32_t>& v) {
    if (v.size() == v.capacity()) v.reserve(2 * v.size() + 16);
}

}  // namespace

void ByteRun::drop_pages(std::size_t from, std::size_t to) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto lo = (reinterpret_cast<std::uintptr_t>(p_ + from) + page - 1) / page * page;
    auto hi = reinterpret_cast<std::uintptr_t>(p_ + to) / page * page;
    if (p_ && hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
}

void UndoTexts::push_back(const unsigned char* text, std::size_t n) {
    room_for_one(back_len_);
    back_.append(text, n);
    back_len_.push_back(static_cast<uint32_t>(n));
}

void UndoTexts::reserve_back(std::size_t bytes, std::size_t lines) {
    back_len_.reserve(back_len_.size() + lines);
    back_.reserve(bytes);
}

void UndoTexts::push_front(const unsigned char* text, std::size_t n) {
    room_for_one(front_len_);
    front_.append(text, n);
    front_len_.push_back(static_cast<uint32_t>(n));
}

namespace {

constexpr std::size_t LINE_COST = 32;  // bookkeeping counted per saved line

// Where numbering starts from: a line and its number.
struct Front {
    Line* lp;
    long no;
};

// The number of target, walking from the anchor both ways, from the first
// line and, when the line count is known, back from the header at once;
// -1 when target is not a line of b.
long number_of(Buffer& b, UndoLog& u, Line* target) {
    Line* h = b.header;
    if (u.anchor == target) return u.anchor_no;
    Front top{h->fwd, 1};
    Front ahead{u.anchor, u.anchor_no};
    Front behind{u.anchor ? u.anchor->back : nullptr, u.anchor_no - 1};
    Front bottom{u.lines >= 0 ? h : nullptr, u.lines + 1};
    if (behind.lp == h) behind.lp = nullptr;
    for (;;) {
        if (top.lp == target) return top.no;
        if (ahead.lp == target) return ahead.no;
        if (behind.lp == target) return behind.no;
        if (bottom.lp == target) return bottom.no;
        if (top.lp == h) {
            u.lines = top.no - 1;
            return -1;
        }
        top = {top.lp->fwd, top.no + 1};
        if (ahead.lp) {
            if (ahead.lp == h) {
                u.lines = ahead.no - 1;
                ahead.lp = nullptr;
            } else {
                ahead = {ahead.lp->fwd, ahead.no + 1};
            }
        }
        if (behind.lp) behind = {behind.lp->back == h ? nullptr : behind.lp->back, behind.no - 1};
        if (bottom.lp) bottom = {bottom.lp->back == h ? nullptr : bottom.lp->back, bottom.no - 1};
    }
}

// The line with number no, or null when the buffer has none.
Line* line_at(Buffer& b, UndoLog& u, long no) {
    Line* h = b.header;
    if (no < 1 || (u.lines >= 0 && no > u.lines + 1)) return nullptr;
    Front from{h->fwd, 1};
    long best = no - 1;
    if (u.anchor && std::labs(no - u.anchor_no) < best) {
        from = {u.anchor, u.anchor_no};
        best = std::labs(no - u.anchor_no);
    }
    if (u.lines >= 0 && u.lines + 1 - no < best) from = {h, u.lines + 1};
    Line* lp = from.lp;
    for (long n = from.no; n < no; ++n) {
        if (lp == h) return nullptr;
        lp = lp->fwd;
    }
    for (long n = from.no; n > no; --n) {
        lp = lp->back;
        if (lp == h) return nullptr;
    }
    u.anchor = lp;
    u.anchor_no = no;
    return lp;
}

std::size_t used_of(const Line* lp) { return static_cast<std::size_t>(lp->used()); }

void account(TextState& ts, UndoLog& u, UndoStep& s, std::size_t n) {
    if (s.bytes + n > ts.undo.step_limit) throw std::bad_alloc();
    s.bytes += n;
    u.bytes += n;
}

void clear(UndoLog& u) {
    u.steps.clear();
    u.bytes = 0;
    u.open_serial = -1;
    u.state = u.next_state++;
    undo_forget_clean(u);
    u.undo_from = 0;
    u.anchor = nullptr;
    u.lines = -1;
    u.pending = false;
}

// Out of memory for the history: it goes, the text stays as the command
// makes it. The fingerprint of the text last read or saved stays too, so
// that edits which give that text back still clear the changed bit.
void drop(TextState& ts, UndoLog& u) {
    std::optional<TextFingerprint> clean = u.clean;
    clear(u);
    u.clean = clean;
    u.dropped_serial = ts.undo.serial;
    text_message(ts, "Out of memory for undo: history dropped");
}

// Drops the oldest steps past the bound, keeping the newest KEEP_STEPS
// besides the one about to be opened.
void trim(TextState& ts, UndoLog& u) {
    while (u.steps.size() > static_cast<std::size_t>(history::KEEP_STEPS) && u.bytes > ts.undo.bound) {
        u.bytes -= u.steps.front().bytes;
        u.steps.pop_front();
    }
}

// The log of the current buffer when its changes are recorded now; when
// they are not, the numbering it keeps is forgotten.
UndoLog* recording(TextState& ts) {
    UndoLog& u = ts.cb()->undo;
    if (u.suspended || u.dropped_serial == ts.undo.serial) {
        u.anchor = nullptr;
        u.lines = -1;
        u.pending = false;
        return nullptr;
    }
    return &u;
}

// A buffer's fingerprint (TextFingerprint) is taken eight bytes at a time:
// for a large buffer it costs about as much as reading it once.

inline std::uint64_t mix0(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 29);
}

inline std::uint64_t mix1(std::uint64_t h, std::uint64_t word) {
    h = (h + word) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 31);
}

// No line and one empty line are the same text.
bool no_text(const Buffer& b) {
    const Line* first = b.header->fwd;
    return first == b.header || (first->fwd == b.header && first->used() == 0);
}

// The text is taken as a stream of words: each line's length (which stands
// for its line break too), then its bytes eight at a time, the last few
// padded with zeros. Word k goes into lane k mod 4 of each hash, so that
// four multiplications are under way at once instead of one; the lanes are
// folded into the two hashes at the end.
TextFingerprint fingerprint(const Buffer& b) {
    TextFingerprint f;
    if (no_text(b)) return f;
    std::uint64_t a0 = f.hash[0], a1 = a0 + 1, a2 = a0 + 2, a3 = a0 + 3;
    std::uint64_t b0 = f.hash[1], b1 = b0 + 1, b2 = b0 + 2, b3 = b0 + 3;
    // One word into the next lane: lane 0 always, the lanes turning after it.
    auto one = [&](std::uint64_t w) {
        std::uint64_t a = mix0(a0, w), c = mix1(b0, w);
        a0 = a1, a1 = a2, a2 = a3, a3 = a;
        b0 = b1, b1 = b2, b2 = b3, b3 = c;
    };
    for (const Line* lp = b.header->fwd; lp != b.header; lp = lp->fwd) {
        std::size_t n = static_cast<std::size_t>(lp->used());
        const unsigned char* p = lp->text;
        one(n);
        for (; n >= 32; n -= 32, p += 32) {  // four words, a lane each: the lanes end as they began
            std::uint64_t w[4];
            std::memcpy(w, p, 32);
            a0 = mix0(a0, w[0]), a1 = mix0(a1, w[1]), a2 = mix0(a2, w[2]), a3 = mix0(a3, w[3]);
            b0 = mix1(b0, w[0]), b1 = mix1(b1, w[1]), b2 = mix1(b2, w[2]), b3 = mix1(b3, w[3]);
        }
        for (; n >= 8; n -= 8, p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            one(w);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        if (n) one(tail);
        f.length += static_cast<std::size_t>(lp->used()) + 1;
    }
    for (std::uint64_t w : {a0, a1, a2, a3}) f.hash[0] = mix0(f.hash[0], w);
    for (std::uint64_t w : {b0, b1, b2, b3}) f.hash[1] = mix1(f.hash[1], w);
    return f;
}

void note_clean_text(Buffer& b, UndoLog& u) {
    TextFingerprint f = fingerprint(b);
    // The fingerprint counts no text for one empty line, which holds a line break.
    b.text_bytes = f.length ? static_cast<long>(f.length) : b.header->fwd == b.header ? 0 : 1;
    u.clean = f;
}

std::size_t text_length(const Buffer& b) {
    std::size_t n = 0;
    if (no_text(b)) return n;
    if (b.text_bytes >= 0) return static_cast<std::size_t>(b.text_bytes);
    for (const Line* lp = b.header->fwd; lp != b.header; lp = lp->fwd) n += static_cast<std::size_t>(lp->used()) + 1;
    return n;
}

bool is_clean_text(const Buffer& b, const UndoLog& u) {
    if (!u.clean || text_length(b) != u.clean->length) return false;
    return fingerprint(b) == *u.clean;
}

// The text now is the one last read or saved; a change follows, which
// makes a new text.
void clean_now(Buffer& b, UndoLog& u) {
    u.clean_state = u.state;
    u.clean_seen = true;
    note_clean_text(b, u);
    u.state = u.next_state++;
}

// The text may be the clean one again: the changed bit goes when it is.
// The numbers of the texts only say where to look (a macro's step, which
// holds several commands and their undos, can leave them behind); the
// fingerprint decides.
void back_to_clean(TextState& ts, Buffer& b, UndoLog& u) {
    if (!is_clean_text(b, u)) return;
    u.clean_state = u.state;
    b.flags &= static_cast<uint8_t>(~bflag::CHANGED);
    mark_mode_lines(ts, &b);
}

UndoStep& new_step(TextState& ts, Buffer& b, UndoLog& u, long change_no) {
    UndoStep s;
    s.seq = u.next_seq++;
    s.dot_line = change_no;
    s.dot_offset = ts.cw()->dot_offset;
    UndoState& st = ts.undo;
    if (st.start_buffer == &b) {
        long no = number_of(b, u, st.start_line);
        if (no > 0) {
            s.dot_line = no;
            s.dot_offset = st.start_offset;
        }
        st.start_buffer = nullptr;
    }
    s.from_state = u.state;
    if (!b.changed() && !u.clean_seen)
        clean_now(b, u);
    else
        u.state = u.next_state++;
    trim(ts, u);
    u.steps.push_back(std::move(s));
    u.open_serial = st.serial;
    return u.steps.back();
}

// The step that takes a change at line number no.
UndoStep& open_step(TextState& ts, Buffer& b, UndoLog& u, long no) {
    if (u.open_serial == ts.undo.serial && !u.steps.empty()) {
        // A command may change several bytes before it sets the changed
        // bit: the clean text is the one before the first of them.
        if (!b.changed() && !u.clean_seen) clean_now(b, u);
        return u.steps.back();
    }
    return new_step(ts, b, u, no);
}

// Makes the step's last change cover line no (lp), saving its text when
// it was not covered yet. A change that undid another takes no more lines:
// undoing it gives that change back the lines it replaced, so what comes
// after (typing in a macro after an undo) is a change of its own.
void cover(TextState& ts, UndoLog& u, UndoStep& s, long no, const Line* lp) {
    if (!s.changes.empty() && s.changes.back().lender.expired()) {
        UndoChange& c = s.changes.back();
        if (no >= c.first && no < c.first + c.count) return;
        if (no == c.first + c.count || no == c.first - 1) {
            account(ts, u, s, LINE_COST + static_cast<std::size_t>(lp->used()));
            if (no == c.first - 1) {
                c.old().push_front(lp->text, used_of(lp));
                --c.first;
            } else {
                c.old().push_back(lp->text, used_of(lp));
            }
            ++c.count;
            return;
        }
    }
    account(ts, u, s, 2 * LINE_COST + static_cast<std::size_t>(lp->used()));
    UndoChange c;
    c.first = no;
    c.count = 1;
    c.old().push_back(lp->text, used_of(lp));
    s.changes.push_back(std::move(c));
}

// lp is about to change, and the `following` lines after it with it
// (`bytes` in all, when known: their room is made at once).
void before(TextState& ts, Line* lp, long following, std::size_t bytes = 0) {
    UndoLog* u = recording(ts);
    if (!u) return;
    Buffer& b = *ts.cb();
    u->pending = false;
    try {
        long no = number_of(b, *u, lp);
        if (no < 0) return;  // a line of another buffer: nothing of this one changes
        u->anchor = lp;
        u->anchor_no = no;
        ++u->edits;
        UndoStep& s = open_step(ts, b, *u, no);
        u->anchor = lp;
        u->anchor_no = no;
        if (lp != b.header) cover(ts, *u, s, no, lp);
        if (bytes > 0 && following > 0) s.changes.back().old().reserve_back(bytes, static_cast<std::size_t>(following));
        Line* next = lp->fwd;
        for (long i = 1; i <= following; ++i, next = next->fwd) cover(ts, *u, s, no + i, next);
        u->pending_no = no;
        u->pending = true;
    } catch (const std::bad_alloc&) {
        drop(ts, *u);
    }
}

// Puts c's old lines back in place of the lines that stand there now, and
// makes `redo` the change that would put those back. False when the
// buffer does not have the lines c names, c's texts are lent, or memory ran
// out for the lines; then the text is as it was. When memory runs out for
// `redo` only, the text is changed and redo_ok is false. `redo` is filled
// only when redo_ok comes in true (it is to be recorded: then c lends its
// texts, and redo is their borrower), or when c gives texts back to the
// change it undid. Each replaced line is freed as soon as its text is
// recorded, so the two are never held at once.
bool apply(TextState& ts, Buffer& b, UndoLog& u, UndoChange& c, UndoChange& redo, bool& redo_ok) {
    std::shared_ptr<UndoTexts> texts = c.slot->texts;
    if (!texts) return false;
    Line* lp = line_at(b, u, c.first);
    if (!lp) return false;
    Line* start = lp;
    std::vector<Line*> gone;
    std::vector<Line*> fresh;
    long made_bytes = 0;  // what the made lines hold, a line break each
    bool dropping = false;
    try {
        gone.reserve(static_cast<std::size_t>(c.count));
        for (long i = 0; i < c.count; ++i, lp = lp->fwd) {
            if (lp == b.header) return false;
            gone.push_back(lp);
        }
        fresh.reserve(texts->size());
        auto make = [&](const unsigned char* text, std::size_t n) {
            Line* line = line_store_alloc(ts.line_store, static_cast<int>(n));
            if (!line) throw std::bad_alloc();
            fresh.push_back(line);
            if (n) std::memcpy(line->text, text, n);
            made_bytes += static_cast<long>(n) + 1;
        };
        // Texts that are to be lent and that no other change shares are
        // given back to the system as their lines are made.
        if (redo_ok && texts.use_count() == 2) {
            dropping = true;
            texts->each_dropping(make);
        } else {
            texts->each(make);
        }
    } catch (const std::bad_alloc&) {
        for (Line* n : fresh) line_release(ts, n);
        // Texts partly given back can no longer be undone.
        if (dropping) c.slot->texts.reset();
        return false;
    }
    // The text changes from here on: not before, so that a history that
    // does not fit the text leaves the changed flag as it was.
    mark_changed(ts, wflag::FULL);
    text_changed(ts, {TextChange::Kind::Before, &b, start});
    for (Line* n : fresh) line_link_before(n, lp);
    // One record of the change: the positions follow it now, while the
    // lines it replaced are still there; the listener hears of it once they
    // are gone.
    TextChange change{.kind = TextChange::Kind::Lines, .buffer = &b, .line = fresh.empty() ? lp : fresh.front(),
                      .removed = c.count, .added = static_cast<long>(fresh.size()), .gone = gone, .made = fresh};
    positions_follow(ts, change);
    std::shared_ptr<UndoSlot> lender = c.lender.lock();
    bool record = redo_ok;
    bool copy = record || lender;
    // Lent: freed now, before the replaced lines are copied.
    texts.reset();
    if (record) {
        c.slot->texts.reset();
        redo.lender = c.slot;
    }
    redo_ok = copy;
    redo.first = c.first;
    redo.count = static_cast<long>(fresh.size());
    long gone_bytes = 0;
    for (Line* g : gone) {
        gone_bytes += g->used() + 1;
        if (redo_ok) {
            try {
                redo.old().push_back(g->text, used_of(g));
            } catch (const std::bad_alloc&) {
                redo_ok = false;
            }
        }
        line_unlink(g);
        line_release(ts, g);
    }
    change.removed_bytes = gone_bytes;
    change.added_bytes = made_bytes;
    text_changed(ts, change);
    if (redo_ok && lender) lender->texts = redo.slot->texts;
    u.anchor = fresh.empty() ? lp : fresh.front();
    u.anchor_no = c.first;
    if (u.lines >= 0) u.lines += redo.count - c.count;
    return true;
}

UndoStep* step_with_seq(UndoLog& u, long seq) {
    if (u.steps.empty() || seq < u.steps.front().seq) return nullptr;
    std::size_t i = static_cast<std::size_t>(seq - u.steps.front().seq);
    return i < u.steps.size() ? &u.steps[i] : nullptr;
}

// The newest step at or before seq that holds changes.
UndoStep* step_to_undo(UndoLog& u, long seq) {
    for (UndoStep* s = step_with_seq(u, seq); s; s = step_with_seq(u, s->seq - 1))
        if (!s->changes.empty()) return s;
    return nullptr;
}

void put_dot(TextState& ts, Buffer& b, UndoLog& u, long no, int offset) {
    Window* wp = ts.cw();
    Line* lp = line_at(b, u, no);
    if (!lp) lp = b.header;
    int limit = lp == b.header ? 0 : lp->used();
    wp->dot_line = lp;
    // The line may pair its bytes otherwise than when the place was kept.
    wp->dot_offset = static_cast<int>(chars::boundary_at_or_before(lp->text, limit, std::min(offset, limit)));
    wp->flags |= wflag::MOVED;
}

// Undoes step s, recording what it replaced in the step `into` (none when
// into is -1; it becomes -1 when memory runs out for that). False when the
// history does not fit the text.
bool undo_step(TextState& ts, Buffer& b, UndoLog& u, UndoStep& s, long& into) {
    for (auto c = s.changes.rbegin(); c != s.changes.rend(); ++c) {
        UndoChange redo;
        bool redo_ok = step_with_seq(u, into) != nullptr;
        if (!apply(ts, b, u, *c, redo, redo_ok)) return false;
        UndoStep* r = step_with_seq(u, into);
        if (!r) continue;
        if (!redo_ok) {
            into = -1;
            continue;
        }
        std::size_t n = 2 * LINE_COST;
        redo.old().each([&](const unsigned char*, std::size_t len) { n += LINE_COST + len; });
        try {
            account(ts, u, *r, n);
            r->changes.push_back(std::move(redo));
        } catch (const std::bad_alloc&) {
            into = -1;
        }
    }
    put_dot(ts, b, u, s.dot_line, s.dot_offset);
    u.state = s.from_state;
    if (u.state == u.clean_state) back_to_clean(ts, b, u);
    return true;
}

}  // namespace

void undo_command_start(TextState& ts) {
    UndoState& st = ts.undo;
    ++st.serial;
    st.command_buffer = ts.cb();
    if (Buffer* b = st.command_buffer) {
        st.was_changed = b->changed();
        st.seq_at_start = b->undo.next_seq;
        st.edits_at_start = b->undo.edits;
        b->undo.clean_seen = false;
    }
    st.start_buffer = ts.cb();
    st.start_line = ts.cw() ? ts.cw()->dot_line : nullptr;
    st.start_offset = ts.cw() ? ts.cw()->dot_offset : 0;
    if (!st.start_line) st.start_buffer = nullptr;
}

void undo_before_change(TextState& ts, Line* lp) { before(ts, lp, 0); }

void undo_note_clean(TextState& ts) {
    UndoLog* u = recording(ts);
    if (!u) return;
    if (u->clean_seen) {
        u->clean_seen = false;
    } else {
        u->clean_state = u->state;
        note_clean_text(*ts.cb(), *u);
    }
}

namespace {

bool in_buffer_list(const TextState& ts, const Buffer* b) {
    for (const Buffer* p = ts.buffers; p; p = p->next)
        if (p == b) return true;
    return false;
}

// Whether step s, made of one change, left its lines as they were. A change
// that undid another (in a macro: an undo, then typing that put the text
// back) holds the texts that change lent: it stays, so that undoing it gives
// them back.
bool changed_nothing(Buffer& b, UndoLog& u, const UndoStep& s) {
    if (s.changes.size() != 1) return false;
    const UndoChange& c = s.changes.front();
    if (!c.lender.expired()) return false;
    if (!c.slot->texts || c.count != static_cast<long>(c.slot->texts->size())) return false;
    Line* lp = c.count > 0 ? line_at(b, u, c.first) : nullptr;
    bool same = true;
    c.slot->texts->each([&](const unsigned char* text, std::size_t n) {
        if (!same) return;
        same = lp && lp != b.header && used_of(lp) == n && (n == 0 || std::memcmp(lp->text, text, n) == 0);
        if (same) lp = lp->fwd;
    });
    return same;
}

}  // namespace

void undo_command_end(TextState& ts, bool undid) {
    UndoState& st = ts.undo;
    Buffer* b = st.command_buffer;
    st.command_buffer = nullptr;
    if (!b || !in_buffer_list(ts, b)) return;
    UndoLog& u = b->undo;
    if (u.suspended || u.dropped_serial == st.serial) return;
    // A step of this command's own that gave every line back its text is
    // no step: it goes, and the text is the one the command started from.
    if (!undid && !u.steps.empty() && u.steps.back().seq >= st.seq_at_start && changed_nothing(*b, u, u.steps.back())) {
        u.state = u.steps.back().from_state;
        u.bytes -= u.steps.back().bytes;
        u.steps.pop_back();
        u.next_seq = st.seq_at_start;
        u.open_serial = -1;
    }
    if (!b->changed() || u.state == u.clean_state) {
        if (b->changed()) back_to_clean(ts, *b, u);
        return;
    }
    // The text may have come back to the clean one: by a change that
    // changed nothing, or by edits that undid each other.
    if (u.edits != st.edits_at_start || !st.was_changed) back_to_clean(ts, *b, u);
}

void undo_before_join(TextState& ts, Line* lp) { before(ts, lp, 1); }

void undo_before_lines(TextState& ts, Line* lp, long following, std::size_t bytes) {
    before(ts, lp, following, bytes);
}

void undo_after(TextState& ts, Line* now, int line_delta) {
    UndoLog& u = ts.cb()->undo;
    if (!u.pending || !recording(ts)) return;
    u.pending = false;
    u.anchor = now;
    u.anchor_no = u.pending_no;
    if (line_delta == 0) return;
    if (u.lines >= 0) u.lines += line_delta;
    UndoStep& s = u.steps.back();
    long no = u.pending_no;
    if (line_delta > 0 && (s.changes.empty() || no < s.changes.back().first ||
                           no > s.changes.back().first + s.changes.back().count)) {
        // A line made in front of the header.
        try {
            account(ts, u, s, 2 * LINE_COST);
            UndoChange c;
            c.first = no;
            s.changes.push_back(std::move(c));
        } catch (const std::bad_alloc&) {
            drop(ts, u);
            return;
        }
    }
    s.changes.back().count += line_delta;
}

void undo_lines_linked(TextState& ts, Line* lp, long count) {
    UndoLog* u = recording(ts);
    if (!u || count == 0) return;
    long no = number_of(*ts.cb(), *u, lp) + 1;
    if (no <= 0) return;
    UndoStep* s = u->steps.empty() || u->open_serial != ts.undo.serial ? nullptr : &u->steps.back();
    UndoChange* c = s && !s->changes.empty() ? &s->changes.back() : nullptr;
    if (!c || no < c->first || no > c->first + c->count) {
        // Not next to the announced change: the history no longer fits.
        drop(ts, *u);
        return;
    }
    c->count += count;
    if (u->lines >= 0) u->lines += count;
    u->anchor = lp;
    u->anchor_no = no - 1;
}

void undo_typing(TextState& ts, int c, int n, bool second_byte, bool after_typing) {
    UndoLog& u = ts.cb()->undo;
    if (n != 1 && !second_byte) return;  // a count: a step of its own
    if (!after_typing || u.steps.empty()) return;
    if (u.open_serial != ts.undo.serial - 1) return;
    const UndoStep& s = u.steps.back();
    if (s.typed == 0) return;
    if (!second_byte) {
        if (s.typed >= history::TYPING_GROUP) return;
        auto wordish = [](int k) { return chars::is_word(k) || chars::is_kanji(k); };
        if (wordish(c) && !wordish(s.last_typed)) return;  // a new word begins
    }
    u.open_serial = ts.undo.serial;
}

void undo_typed(TextState& ts, int c, int n, bool second_byte) {
    UndoLog& u = ts.cb()->undo;
    if (u.steps.empty() || u.open_serial != ts.undo.serial) return;
    UndoStep& s = u.steps.back();
    if (n != 1 && !second_byte)
        s.typed = history::TYPING_GROUP;  // nothing typed after joins it
    else if (!second_byte)
        ++s.typed;
    s.last_typed = c;
}

void undo_forget_clean(UndoLog& u) {
    u.clean_state = -1;
    u.clean_seen = false;
    u.clean.reset();
}

void undo_forget(TextState& ts, Buffer* bp) {
    clear(bp->undo);
    if (ts.undo.start_buffer == bp) ts.undo.start_buffer = nullptr;
}

int undo_steps(TextState& ts, int n, bool after_undo) {
    Buffer& b = *ts.cb();
    UndoLog& u = b.undo;
    if (!after_undo) u.undo_from = u.steps.empty() ? 0 : u.steps.back().seq;
    if (n <= 0) return n == 0 ? TRUE : FALSE;

    // The changes made here form a step of their own, which a later run
    // of undos can undo in turn.
    long into = -1;
    long state_before = u.state;
    long clean_before = u.clean_state;
    if (u.dropped_serial != ts.undo.serial && !u.suspended) {
        try {
            UndoStep& r = new_step(ts, b, u, 0);
            if (r.dot_line == 0) {
                r.dot_line = number_of(b, u, ts.cw()->dot_line);
                r.dot_offset = ts.cw()->dot_offset;
            }
            into = r.seq;
        } catch (const std::bad_alloc&) {
            drop(ts, u);
        }
    }
    bool recorded = into >= 0;
    int status = TRUE;
    for (int i = 0; i < n; ++i) {
        UndoStep* s = step_to_undo(u, u.undo_from);
        if (!s || s->seq == into) {
            text_message(ts, "No further undo information");
            status = FALSE;
            break;
        }
        long seq = s->seq;
        if (!undo_step(ts, b, u, *s, into)) {
            drop(ts, u);
            text_message(ts, "Cannot undo: history dropped");
            return FALSE;
        }
        u.undo_from = seq - 1;
    }
    if (recorded && into < 0) {
        drop(ts, u);
        return status;
    }
    // Another way back to the text last read or saved.
    if (b.changed()) back_to_clean(ts, b, u);
    // Nothing undone: no empty step stays behind.
    UndoStep* r = step_with_seq(u, into);
    if (r && r->changes.empty() && r == &u.steps.back()) {
        u.steps.pop_back();
        --u.next_seq;
        u.open_serial = -1;
        u.state = state_before;
        u.clean_state = clean_before;
    }
    return status;
}

}  // namespace qe
