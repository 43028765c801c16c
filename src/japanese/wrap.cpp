// insert-with-wrap: auto-fill as the user types. A space typed at or beyond
// the fill column, or the second byte of a 2-byte character typed there,
// breaks the line at the last place the kinsoku rules allow.
#include <algorithm>
#include <cstring>

#include "commands/editing.h"
#include "commands/motion.h"
#include "codecs/chars.h"
#include "core/commands.h"
#include "core/editor.h"
#include "japanese/fill.h"
#include "japanese/kinsoku.h"
#include "text/line.h"

namespace qe {

namespace {

// Whether the character at offset p of lp may not begin a line.
bool bol_at(const KinsokuState& k, const Line* lp, int p) {
    int c = lp->text[p];
    if (chars::is_kanji(c) && p + 1 < lp->used()) return kinsoku_is_bol_char(k, c, lp->text[p + 1]);
    return kinsoku_is_bol_char(k, 0, c);
}

// Whether lp may be broken before offset p (0 < p < used): before a blank
// or at a 2-byte character's edge, and not after a character that may not
// end a line.
bool break_allowed(const KinsokuState& k, const Line* lp, int p) {
    int c = lp->text[p];
    int prev = lp->text[p - 1];
    if (!is_blank(c) && !chars::is_kanji(c) && !chars::is_kanji(prev)) return false;
    if (chars::is_kanji(prev) && p >= 2) return !kinsoku_is_eol_char(k, lp->text[p - 2], prev);
    return !kinsoku_is_eol_char(k, 0, prev);
}

// Where the text of lp begins, after the fill prefix and the blanks after
// it: a break is never looked for before it, so that each wrap makes the
// line shorter and neither the prefix nor the indentation is broken off.
int text_start(const FillState& f, const Line* lp) {
    int p = f.prefix_length;
    if (p == 0 || lp->used() < p || std::memcmp(lp->text, f.prefix, static_cast<std::size_t>(p)) != 0) p = 0;
    while (p < lp->used() && is_blank(lp->text[p])) ++p;
    return p;
}

// The offset at which the display width of lp reaches the fill column,
// never inside a 2-byte character, or -1 when the dot comes first.
int fill_column_offset(const Editor& ed, const Line* lp) {
    int dot = ed.cw()->dot_offset;
    ColumnWalk w;
    int i = 0;
    while (w.col < ed.fill.fill_column) {
        if (i == dot) return -1;
        w.step(lp->text[i]);
        ++i;
    }
    return w.split ? i - 1 : i;
}

// Where a line that reaches the fill column is broken.
enum class Break {
    AtDot,      // the dot is on the break
    AfterMarks, // the characters from the fill column on may none begin a line
    Nowhere,    // the line holds no text after its prefix and indentation
};

// Puts the dot on the break for a line that reaches the fill column at
// `stop`: after the beginning-of-line characters there, back to the last
// allowed break, or else forward to the first.
Break find_break(Editor& ed, int stop) {
    Window* wp = ed.cw();
    const KinsokuState& k = ed.kinsoku;
    const Line* lp = wp->dot_line;
    int start = text_start(ed.fill, lp);
    if (start == lp->used()) return Break::Nowhere;
    wp->dot_offset = static_cast<int>(std::max(stop, start));
    if (wp->dot_offset == lp->used()) return Break::AtDot;  // the line ends at the fill column
    if (bol_at(k, lp, wp->dot_offset)) {
        while (wp->dot_offset < lp->used() && bol_at(k, lp, wp->dot_offset)) forward_char(ed, arg::QUIET, 1);
        if (wp->dot_offset == lp->used()) return Break::AfterMarks;
    }
    while (wp->dot_offset > start && !break_allowed(k, lp, wp->dot_offset)) backward_char(ed, arg::QUIET, 1);
    if (wp->dot_offset <= start) {
        while (wp->dot_offset < lp->used()) {
            forward_char(ed, arg::QUIET, 1);
            if (wp->dot_offset == lp->used() || break_allowed(k, lp, wp->dot_offset)) break;
        }
    }
    return Break::AtDot;
}

}  // namespace

int insert_with_wrap(Editor& ed, int flags, int n) {
    if (refuse_read_only(ed)) return TRUE;
    bool second = ed.keyboard.in_fill;  // the second byte of a 2-byte character
    Window* wp = ed.cw();
    int prefix = ed.fill.prefix_length;
    for (;;) {
        if (wp->dot_line == ed.cb()->header) return self_insert_command(ed, flags, n);
        int stop = fill_column_offset(ed, wp->dot_line);
        if (stop < 0) return self_insert_command(ed, flags, n);
        // At or beyond the fill column. A space at the line end waits for
        // the break (it may become the break); any other key goes in now.
        int after = 0;
        if (second || wp->dot_offset < wp->dot_line->used()) {
            int s = self_insert_command(ed, flags, n);
            if (s != TRUE) return s;
            after = wp->dot_line->used() - wp->dot_offset;
        }
        Break b = find_break(ed, stop);
        if (b == Break::Nowhere) {
            // Nothing to move to a new line: the key goes in where it is.
            return after || second ? TRUE : self_insert_command(ed, flags, n);
        }
        if (b == Break::AfterMarks) {
            if (second) {
                wp->dot_offset = static_cast<int>(wp->dot_line->used() - after);
            } else {
                if (split_line(ed) != TRUE || insert_fill_prefix(ed) != TRUE) return FALSE;
            }
            wp->flags |= wflag::MOVED;
            return TRUE;
        }
        delete_horizontal_space(ed, arg::QUIET, 1);
        if (split_line(ed) != TRUE || insert_fill_prefix(ed) != TRUE) return FALSE;
        move_dot(wp, wp->dot_line, std::max(prefix, wp->dot_line->used() - after));
        if (second || after != 0 || wp->dot_offset <= prefix) return TRUE;
    }
}

}  // namespace qe
