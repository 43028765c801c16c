// Small helpers for the text-model tests: addressing lines by number and
// reading the kill buffer.
#pragma once

#include <string>

#include "core/editor.h"
#include "text/line.h"

namespace qe::test {

// Line i of the buffer (0 is the first line); the header when i is the
// number of lines.
inline Line* line_at(const Buffer* bp, int i) {
    Line* lp = bp->header->fwd;
    while (i-- > 0) lp = lp->fwd;
    return lp;
}

inline void set_dot(Window* wp, Line* lp, int offset) {
    wp->dot_line = lp;
    wp->dot_offset = static_cast<int>(offset);
}

inline void set_mark(Window* wp, Line* lp, int offset) {
    wp->mark_line = lp;
    wp->mark_offset = static_cast<int>(offset);
}

inline std::string kill_text(const Editor& ed) {
    std::string s;
    for (int i = 0, c; (c = kill_char_at(ed, i)) >= 0; ++i) s += static_cast<char>(c);
    return s;
}

inline std::string line_text(const Line* lp) {
    return std::string(reinterpret_cast<const char*>(lp->text), static_cast<std::size_t>(lp->used()));
}

// The number of lp from 0, the lines before it (the header: the number of lines).
inline int line_number(const Buffer* bp, const Line* lp) {
    int i = 0;
    for (const Line* p = bp->header->fwd; p != lp && p != bp->header; p = p->fwd) ++i;
    return i;
}

// Every window's top line and the rows it hides, dot and mark, by their
// line numbers in the current buffer: for comparing two editors.
inline std::string window_places(Editor& ed) {
    std::string s;
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        s += std::to_string(line_number(ed.cb(), wp->top_line)) + "/" + std::to_string(wp->top_row_offset) + " " +
             std::to_string(line_number(ed.cb(), wp->dot_line)) + ":" + std::to_string(wp->dot_offset) + " ";
        if (wp->mark_line) s += std::to_string(line_number(ed.cb(), wp->mark_line)) + ":" + std::to_string(wp->mark_offset);
        s += ";";
    }
    return s;
}

}  // namespace qe::test
