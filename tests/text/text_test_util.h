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

}  // namespace qe::test
