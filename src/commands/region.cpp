#include "commands/region.h"

#include <cstring>

#include "commands/editing.h"
#include "commands/killing.h"
#include "commands/motion.h"
#include "codecs/chars.h"
#include "core/editor.h"
#include "core/reply.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

namespace {

// A position on the header line (the end of the buffer) is measured as the
// end of the last line, which has no line break after it.
void normalise_end(const Buffer* bp, Line*& lp, int& offset) {
    Line* header = bp->header;
    if (lp == header && header->back != header) {
        lp = header->back;
        offset = lp->used();
    }
}

}  // namespace

int get_region(Editor& ed, Region& r) {
    const Window* wp = ed.cw();
    if (!wp->mark_line) {
        echo_print(ed, "No mark set in this window");
        return FALSE;
    }
    Line* header = ed.cb()->header;
    Line* dot = wp->dot_line;
    int dot_offset = wp->dot_offset;
    Line* mark = wp->mark_line;
    int mark_offset = wp->mark_offset;
    normalise_end(ed.cb(), dot, dot_offset);
    normalise_end(ed.cb(), mark, mark_offset);
    if (dot == mark) {
        r.line = dot;
        r.offset = dot_offset < mark_offset ? dot_offset : mark_offset;
        r.size = dot_offset < mark_offset ? mark_offset - dot_offset : dot_offset - mark_offset;
        return TRUE;
    }
    // Search outward from the dot, one line each way per step.
    Line* f = dot;
    long forward = dot->used() - dot_offset + 1;
    Line* b = dot;
    long backward = dot_offset;
    while (f != header || b != header) {
        if (f != header) {
            f = f->fwd;
            if (f == mark) {
                r.line = dot;
                r.offset = dot_offset;
                r.size = forward + mark_offset;
                return TRUE;
            }
            forward += f->used() + 1;
        }
        if (b != header) {
            b = b->back;
            if (b == header) continue;
            backward += b->used() + 1;
            if (b == mark) {
                r.line = mark;
                r.offset = mark_offset;
                r.size = backward - mark_offset;
                return TRUE;
            }
        }
    }
    echo_print(ed, "Bug: lost mark");
    return FALSE;
}

namespace {

// Calls fn on each byte of the region in order, with a null pointer for a
// line break.
template <typename Fn>
void for_each_region_byte(Editor& ed, const Region& r, Fn fn) {
    Line* header = ed.cb()->header;
    Line* lp = r.line;
    int offset = r.offset;
    for (long i = 0; i < r.size && lp != header; ++i) {
        if (offset >= lp->used()) {
            if (!fn(static_cast<unsigned char*>(nullptr))) return;
            lp = lp->fwd;
            offset = 0;
        } else if (!fn(&lp->text[offset++])) {
            return;
        }
    }
}

// Tells the undo history about every line the region touches.
void lines_will_change(Editor& ed, const Region& r) {
    Line* header = ed.cb()->header;
    long left = r.offset + r.size;  // bytes from the start of the line
    for (Line* lp = r.line; lp != header && left > 0; lp = lp->fwd) {
        line_will_change(ed, lp);
        left -= lp->used() + 1;
    }
}

// Changes the case of the region's letters; the bytes of 2-byte characters
// stay as they are.
int change_region_case(Editor& ed, bool upper) {
    if (refuse_read_only(ed)) return TRUE;
    Region r;
    int s = get_region(ed, r);
    if (s != TRUE) return s;
    lines_will_change(ed, r);
    mark_changed(ed, wflag::FULL);
    bool second = false;
    for_each_region_byte(ed, r, [&](unsigned char* p) {
        if (!p) {  // a line break: no character spans it
            second = false;
            return true;
        }
        if (!second && !chars::is_kanji(*p))
            *p = static_cast<unsigned char>(upper ? chars::to_upper(*p) : chars::to_lower(*p));
        second = chars::split_after(second, *p);
        return true;
    });
    return TRUE;
}

}  // namespace

int count_lines_region(Editor& ed, int, int) {
    const Window* wp = ed.cw();
    const Line* header = ed.cb()->header;
    int n = 0;
    if (wp->dot_line == wp->mark_line) {
        n = wp->dot_offset != wp->mark_offset ? 1 : 0;
    } else {
        // From the first of the two lines met, up to the second, which counts
        // only when its position is not at its start.
        bool started = false;
        const Line* other = nullptr;
        int other_offset = 0;
        for (const Line* lp = header->fwd; lp != header; lp = lp->fwd) {
            if (!started) {
                if (lp != wp->dot_line && lp != wp->mark_line) continue;
                started = true;
                bool dot_first = lp == wp->dot_line;
                other = dot_first ? wp->mark_line : wp->dot_line;
                other_offset = dot_first ? wp->mark_offset : wp->dot_offset;
                n = 1;
            } else if (lp == other) {
                if (other_offset > 0) ++n;
                break;
            } else {
                ++n;
            }
        }
    }
    echo_print(ed, "Region has %d lines", n);
    return TRUE;
}

int kill_region(Editor& ed, int, int) {
    if (refuse_read_only(ed)) return TRUE;
    Region r;
    int s = get_region(ed, r);
    if (s != TRUE) return s;
    kill_rule(ed);
    return kill_region_text(ed, r);
}

int kill_region_text(Editor& ed, const Region& r) {
    move_dot(ed.cw(), r.line, r.offset);
    return ldelete(ed, r.size, 1);
}

int copy_region_as_kill(Editor& ed, int, int) {
    Region r;
    int s = get_region(ed, r);
    if (s != TRUE) return s;
    kill_rule(ed);
    s = TRUE;
    for_each_region_byte(ed, r, [&](const unsigned char* p) {
        s = kinsert(ed, p ? *p : '\n', 1);
        return s == TRUE;
    });
    return s;
}

int downcase_region(Editor& ed, int, int) { return change_region_case(ed, false); }

int upcase_region(Editor& ed, int, int) { return change_region_case(ed, true); }

int set_prefix_string(Editor& ed, int, int) {
    char* prefix = ed.region.prefix_string;
    char reply[PREFIX_STRING_SIZE];
    int s = prefix[0] ? echo_read(ed, "Prefix string (default %s): ", reply, PREFIX_STRING_SIZE, prefix)
                      : echo_read(ed, "Prefix string: ", reply, PREFIX_STRING_SIZE);
    if (s == TRUE) {
        std::memcpy(prefix, reply, sizeof reply);  // the reply is NUL-terminated within its size
        return TRUE;
    }
    if (s == FALSE) return prefix[0] ? TRUE : FALSE;
    return s;
}

int prefix_region(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (flags == arg::UNIVERSAL) {
        int s = set_prefix_string(ed, flags, count);
        if (s != TRUE) return s;
    }
    Region r;
    int s = get_region(ed, r);
    if (s != TRUE) return s;
    Window* wp = ed.cw();
    // The lines from the region's start to the line of its other end.
    const Line* last = r.line == wp->dot_line && r.offset == wp->dot_offset ? wp->mark_line : wp->dot_line;
    int lines = 1;
    for (const Line* lp = r.line; lp != last && lp != ed.cb()->header; lp = lp->fwd) ++lines;
    move_dot(wp, r.line, r.offset);
    const char* prefix = ed.region.prefix_string;
    for (int i = 0; i < lines; ++i) {
        beginning_of_line(ed, 0, 1);
        if (insert_text(ed, reinterpret_cast<const unsigned char*>(prefix), static_cast<long>(std::strlen(prefix))) != TRUE)
            return FALSE;
        next_line(ed, arg::QUIET, 1);
    }
    beginning_of_line(ed, 0, 1);
    return TRUE;
}

}  // namespace qe
