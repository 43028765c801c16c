// Paragraph motion and kill-paragraph.
#include <cstring>

#include "commands/editing.h"
#include "commands/killing.h"
#include "commands/motion.h"
#include "commands/region.h"
#include "commands/words.h"
#include "core/editor.h"
#include "japanese/fill.h"
#include "text/line.h"

namespace qe {

bool continues_paragraph(const FillState& f, const Line* lp) {
    int p = f.prefix_length;
    return lp->used() > p && std::memcmp(lp->text, f.prefix, static_cast<std::size_t>(p)) == 0 &&
           !is_blank(lp->text[p]);
}

int forward_paragraph(Editor& ed, int flags, int n) {
    if (n < 0) return backward_paragraph(ed, flags, negated_count(n));
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    bool at_end = false;
    for (int i = 0; i < n && !at_end; ++i) {
        wp->dot_offset = 0;
        while (!in_word(ed) && forward_char(ed, arg::QUIET, 1) == TRUE) {
        }
        Line* lp = wp->dot_line;
        // The dot on the header is already at the end of the buffer.
        if (lp != header) lp = lp->fwd;
        while (lp != header && continues_paragraph(ed.fill, lp)) lp = lp->fwd;
        at_end = lp == header;
        move_dot(wp, lp, 0);
    }
    if (at_end) move_dot(wp, header->back, header->back->used());
    wp->flags |= wflag::MOVED;
    return TRUE;
}

int backward_paragraph(Editor& ed, int flags, int n) {
    if (n < 0) return forward_paragraph(ed, flags, negated_count(n));
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    // Once the buffer's start is reached, further paragraphs change nothing.
    for (int i = 0; i < n && !(wp->dot_line == header->fwd && wp->dot_offset == 0); ++i) {
        // Step back at least once, so that a paragraph's start moves on to
        // the paragraph before it.
        while (backward_char(ed, arg::QUIET, 1) == TRUE && !in_word(ed)) {
        }
        Line* lp = wp->dot_line;
        while (lp->back != header && lp->back->used() > ed.fill.prefix_length && continues_paragraph(ed.fill, lp))
            lp = lp->back;
        move_dot(wp, lp, 0);
    }
    wp->flags |= wflag::MOVED;
    return TRUE;
}

int kill_paragraph(Editor& ed, int, int n) {
    if (refuse_read_only(ed)) return TRUE;
    if (n < 0) return FALSE;  // nothing is killed backward
    kill_rule(ed);  // once, so that every paragraph of the count stays in the kill buffer
    Window* wp = ed.cw();
    for (int i = 0; i < n; ++i) {
        forward_paragraph(ed, arg::QUIET, 1);
        set_mark_quietly(ed);
        backward_paragraph(ed, arg::QUIET, 1);
        Region r;
        int s = get_region(ed, r);
        if (s != TRUE) return s;
        if (r.size == 0) break;  // nothing left to kill
        s = kill_region_text(ed, r);
        if (s != TRUE) return s;
        // The line break after the paragraph's own: the blank line that ended it.
        Line* lp = wp->dot_line;
        if (wp->dot_offset == lp->used() && lp != ed.cb()->header && lp->fwd != ed.cb()->header) {
            s = ldelete(ed, 1, 1);
            if (s != TRUE) return s;
        }
    }
    return TRUE;
}

}  // namespace qe
