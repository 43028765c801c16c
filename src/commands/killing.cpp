#include "commands/killing.h"

#include <algorithm>
#include <climits>

#include "commands/editing.h"
#include "commands/motion.h"
#include "core/editor.h"
#include "text/kill_buffer.h"
#include "text/line.h"
#include "text/windows.h"

namespace qe {

void kill_rule(Editor& ed) {
    if (!(ed.core.last_command & cmdflag::KILL)) kill_clear(ed);
    ed.core.this_command |= cmdflag::KILL;
}

namespace {

// Bytes of the lines after lp, up to `lines` of them, each with its line break.
long following_lines(const Line* lp, const Line* header, int lines) {
    long n = 0;
    for (lp = lp->fwd; lines > 0 && lp != header; lp = lp->fwd, --lines) n += lp->used() + 1;
    return n;
}

// Moves the dot up to the start of the line `lines` lines above (not past
// the first) and returns the bytes of the lines passed, each with its line
// break.
long take_preceding_lines(Editor& ed, int lines) {
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    long n = 0;
    for (; lines > 0 && wp->dot_line->back != header; --lines) {
        move_dot(wp, wp->dot_line->back, 0);
        n += wp->dot_line->used() + 1;
    }
    return n;
}

bool only_blanks_after_dot(const Window* wp) {
    const Line* lp = wp->dot_line;
    for (int i = wp->dot_offset; i < lp->used(); ++i)
        if (!is_blank(lp->text[i])) return false;
    return true;
}

}  // namespace

int kill_line(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    kill_rule(ed);
    Window* wp = ed.cw();
    Line* lp = wp->dot_line;
    long n;
    if (!(flags & arg::ANY)) {
        n = lp->used() - wp->dot_offset + (only_blanks_after_dot(wp) ? 1 : 0);
    } else if (count > 0) {
        n = lp->used() - wp->dot_offset + 1 + following_lines(lp, ed.cb()->header, count - 1);
    } else {
        n = wp->dot_offset;
        wp->dot_offset = 0;
        n += take_preceding_lines(ed, negated_count(count));
    }
    return ldelete(ed, n, 1);
}

int kill_oneline(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    kill_rule(ed);
    Window* wp = ed.cw();
    wp->dot_offset = 0;
    long n = wp->dot_line->used() + 1;
    if (flags & arg::ANY) {
        if (count >= 1) n += following_lines(wp->dot_line, ed.cb()->header, count - 1);
        else n += take_preceding_lines(ed, negated_count(count));
    }
    return ldelete(ed, n, 1);
}

int yank(Editor& ed, int, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (count < 0) return FALSE;
    if (kill_char_at(ed, 0) < 0) {
        // Nothing to insert, however many times.
        if (count > 0) set_mark_quietly(ed);
        return TRUE;
    }
    // The killed text goes in whole, straight from the kill buffer (an
    // insertion does not change it).
    const KillBuffer& kb = ed.kill;
    const unsigned char* text = kb.storage + kb.start;
    long length = kb.size();
    long newlines = 0;
    for (int i = 0; i < count; ++i) {
        set_mark_quietly(ed);
        long breaks = 0;
        if (insert_text(ed, text, length, &breaks) != TRUE)
            return FALSE;
        newlines += breaks;
    }
    window_show_inserted_lines(ed, static_cast<int>(std::min<long>(newlines, INT_MAX)));
    return TRUE;
}

}  // namespace qe
