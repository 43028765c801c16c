#include "invariants.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "codecs/chars.h"
#include "commands/buffer_commands.h"
#include "core/commands.h"
#include "core/macro.h"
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
    long bytes = 0;
    do {
        if (!lp->fwd || lp->fwd->back != lp) return "broken ring in buffer " + bp->name;
        if (lp != header) bytes += lp->used() + 1;
        if (lp->used() < 0 || lp->used() > lp->capacity()) return "line past its capacity in buffer " + bp->name;
        if (!lines.insert(lp).second) return "ring of buffer " + bp->name + " loops without its header";
        lp = lp->fwd;
    } while (lp != header);
    if (bp->text_bytes >= 0 && bp->text_bytes != bytes) return "the kept length of buffer " + bp->name + " is not its text's";
    return {};
}

// Every first byte of the line has a second. Where one has not (bytes put
// in by C-q or read unconverted), the bytes after it pair differently and
// no position of that line is wrong.
bool well_formed(const Line* lp) {
    for (int i = 0; i < lp->used(); ++i) {
        if (!chars::is_kanji(lp->text[i])) continue;
        if (i + 1 == lp->used() || !chars::is_kanji(lp->text[i + 1])) return false;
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
    if (offset < 0 || offset > lp->used()) return where + " lies past its line";
    if (!split_ok && !on_boundary(lp, offset)) {
        char at[32];
        std::snprintf(at, sizeof at, " at %d of %d:", offset, lp->used());
        std::string e = where + " splits a 2-byte character" + at;
        for (int i = 0; i < lp->used() && i < 64; ++i) {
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
    for (const Buffer* bp = ed.buffers; bp; bp = bp->next) {
        if (!buffers.insert(bp).second) return "the buffer list loops";
        if (std::string e = walk_ring(bp, rings[bp]); !e.empty()) return e;
    }
    if (!buffers.count(ed.cb())) return "the current buffer is not in the list";

    // The windows tile the rows above the echo line, each with its mode line.
    int row = 0;
    bool current_seen = false;
    std::unordered_map<const Buffer*, int> shown;
    for (const Window* wp = ed.windows; wp; wp = wp->next) {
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

namespace {

std::string text_of(const Buffer* bp) {
    std::string t;
    for (const Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd) {
        if (lp != bp->header->fwd) t += '\n';
        t.append(reinterpret_cast<const char*>(lp->text), static_cast<std::size_t>(lp->used()));
    }
    return t;
}

bool listed(const Editor& ed, const Buffer* b) {
    for (const Buffer* p = ed.buffers; p; p = p->next)
        if (p == b) return true;
    return false;
}

bool clears_by_hand(const Editor& ed, std::string_view name) {
    if (name == "not-modified" || name == "execute-extended-command") return true;
    // A macro replay, by its command or by a key outside the table.
    if (name != "call-last-kbd-macro" && name != "(unnamed)") return false;
    for (int i = 0; i < ed.macro.count && i < MACRO_SIZE; ++i)
        if (ed.macro.entries[i].fn == not_modified || ed.macro.entries[i].fn == execute_extended_command) return true;
    return false;
}

[[noreturn]] void broken(const char* after, const char* what) {
    std::fprintf(stderr, "invariant broken after %s: %s\n", after, what);
    std::abort();
}

}  // namespace

ChangedFlag::ChangedFlag(Editor& ed) : buffer_(ed.cb()), clean_(text_of(ed.cb())) {
    buffer_->flags &= static_cast<uint8_t>(~bflag::CHANGED);
}

void ChangedFlag::before(const Editor& ed) {
    if (buffer_ && !listed(ed, buffer_)) buffer_ = nullptr;  // killed: nothing more to hold
    if (!buffer_) return;
    current_ = ed.cb() == buffer_;
}

void ChangedFlag::after(const Editor& ed, const char* name) {
    if (!buffer_ || !listed(ed, buffer_)) return;
    std::string now = text_of(buffer_);
    bool changed = buffer_->changed();
    // Clearing the flag by hand makes the text the one to hold it to, as a
    // save does; so does a macro replay or a command by name that may do it.
    // When the flag was cleared midway (in a macro), the text it was
    // cleared for is not known here: until the flag is next seen clear.
    if (clears_by_hand(ed, name) || !known_) {
        known_ = !changed;
        if (!changed) clean_ = now;
        return;
    }
    if (!changed && now != clean_) broken(name, "the changed flag is clear on changed text");
    if (!current_ || ed.cb() != buffer_) return;
    if (changed && now == clean_) broken(name, "the text is the one last read and the changed flag is set");
}

void require_invariants(const Editor& ed, const char* after, Boundaries boundaries) {
    std::string e = invariants(ed, boundaries);
    if (e.empty()) return;
    std::fprintf(stderr, "invariant broken after %s: %s\n", after, e.c_str());
    std::abort();
}

}  // namespace qe::check
