#include "invariants.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "codecs/chars.h"
#include "core/editor.h"
#include "text/line.h"

namespace qe::check {

namespace {

using LineSet = std::unordered_set<const Line*>;

// Walks a ring: every link goes both ways and every line fits its capacity.
std::string walk_ring(const Buffer* bp, LineSet& lines) {
    const Line* header = bp->header;
    if (!header) return "buffer " + bp->name + " has no ring";
    const Line* lp = header;
    do {
        if (!lp->fwd || lp->fwd->back != lp) return "broken ring in buffer " + bp->name;
        if (lp->used < 0 || lp->used > lp->capacity) return "line past its capacity in buffer " + bp->name;
        if (!lines.insert(lp).second) return "ring of buffer " + bp->name + " loops without its header";
        lp = lp->fwd;
    } while (lp != header);
    return {};
}

// Every first byte of the line has a second. Where one has not (bytes put
// in by C-q or read unconverted), the bytes after it pair differently and
// no position of that line is wrong.
bool well_formed(const Line* lp) {
    for (int i = 0; i < lp->used; ++i) {
        if (!chars::is_kanji(lp->text[i])) continue;
        if (i + 1 == lp->used || !chars::is_kanji(lp->text[i + 1])) return false;
        ++i;
    }
    return true;
}

// Does offset stand between characters, not inside a 2-byte one?
bool on_boundary(const Line* lp, int offset) {
    if (!well_formed(lp)) return true;
    bool split = false;
    for (int i = 0; i < offset; ++i) split = chars::split_after(split, lp->text[i]);
    return !split;
}

// split_ok: the first byte of a character typed in two keys was inserted
// and the dot waits after it for the second.
std::string position(const char* what, const Buffer* bp, const LineSet& lines, const Line* lp, int offset,
                     bool split_ok) {
    std::string where = std::string(what) + " of a window on " + bp->name;
    if (!lp) return where + " has no line";
    if (!lines.count(lp)) return where + " is not in its buffer";
    if (offset < 0 || offset > lp->used) return where + " lies past its line";
    if (!split_ok && !on_boundary(lp, offset)) {
        char at[32];
        std::snprintf(at, sizeof at, " at %d of %d:", offset, lp->used);
        std::string e = where + " splits a 2-byte character" + at;
        for (int i = 0; i < lp->used && i < 64; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", lp->text[i]);
            e += hex;
        }
        return e;
    }
    return {};
}

std::string check_window(const Editor& ed, const Window* wp, const LineSet& lines, Boundaries boundaries) {
    const Buffer* bp = wp->buffer;
    // Positions at the dot, which moved with it past the first byte.
    auto typing = [&ed](const Line* lp, int offset) {
        return ed.keyboard.lead_byte_pending && lp == ed.cw()->dot_line && offset == ed.cw()->dot_offset;
    };
    bool any = boundaries == Boundaries::Every;
    if (boundaries == Boundaries::None) return position("dot", bp, lines, wp->dot_line, wp->dot_offset, true) +
                                               (wp->mark_line ? position("mark", bp, lines, wp->mark_line, wp->mark_offset, true) : "");
    if (std::string e = position("dot", bp, lines, wp->dot_line, wp->dot_offset,
                                 typing(wp->dot_line, wp->dot_offset) || (!any && wp != ed.cw()));
        !e.empty())
        return e;
    if (wp->mark_line)
        if (std::string e = position("mark", bp, lines, wp->mark_line, wp->mark_offset,
                                     typing(wp->mark_line, wp->mark_offset) || !any);
            !e.empty())
            return e;
    if (!lines.count(wp->top_line)) return "top line of a window on " + bp->name + " is not in its buffer";
    return {};
}

}  // namespace

bool well_formed(const Buffer* bp) {
    for (const Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd)
        if (!well_formed(lp)) return false;
    return true;
}

std::string invariants(const Editor& ed, Boundaries boundaries) {
    std::unordered_set<const Buffer*> buffers;
    std::unordered_map<const Buffer*, LineSet> rings;
    for (const Buffer* bp = ed.core.buffers; bp; bp = bp->next) {
        if (!buffers.insert(bp).second) return "the buffer list loops";
        if (std::string e = walk_ring(bp, rings[bp]); !e.empty()) return e;
    }
    if (!buffers.count(ed.cb())) return "the current buffer is not in the list";

    // The windows tile the rows above the echo line, each with its mode line.
    int row = 0;
    bool current_seen = false;
    std::unordered_map<const Buffer*, int> shown;
    for (const Window* wp = ed.core.windows; wp; wp = wp->next) {
        if (wp->first_row != row || wp->rows < 1) return "the windows do not tile the screen";
        row += wp->rows + 1;
        current_seen |= wp == ed.cw();
        if (!buffers.count(wp->buffer)) return "a window shows a buffer that is not in the list";
        ++shown[wp->buffer];
        if (std::string e = check_window(ed, wp, rings.at(wp->buffer), boundaries); !e.empty()) return e;
    }
    if (row != ed.term.rows - 1) return "the windows do not reach the echo line";
    if (!current_seen) return "the current window is not in the list";
    if (ed.cw()->buffer != ed.cb()) return "the current window does not show the current buffer";
    for (const Buffer* bp : buffers)
        if (bp->window_count != shown[bp]) return "window count of " + bp->name + " is wrong";
    return {};
}

void require_invariants(const Editor& ed, const char* after, Boundaries boundaries) {
    std::string e = invariants(ed, boundaries);
    if (e.empty()) return;
    std::fprintf(stderr, "invariant broken after %s: %s\n", after, e.c_str());
    std::abort();
}

}  // namespace qe::check
