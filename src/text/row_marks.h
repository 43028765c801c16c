// Places along long lines where the display's layout walk can resume, so
// that showing a part of a long line costs about the rows shown, not the
// bytes before them. The display takes the marks as it walks; the line
// primitives drop those a change makes stale.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qe {

struct Line;

inline constexpr int ROW_MARK_STEP = 4096;      // bytes between marks
inline constexpr int ROW_MARK_MIN = 4 * 4096;  // shorter lines are walked whole

// The layout state after the first `offset` bytes of a line.
struct RowMark {
    int offset;
    int rows;
    int column;
    int8_t state;
    bool first;
};

struct LineRowMarks {
    const Line* line = nullptr;
    int cols = 0;
    std::vector<RowMark> marks;  // marks[k] after (k + 1) * ROW_MARK_STEP bytes
};

struct RowMarkCache {
    std::array<LineRowMarks, 4> lines;  // the few long lines in view
    int next = 0;                       // the entry taken next
};

// Drops the marks of lp that depend on its bytes from `from` on.
inline void row_marks_forget(RowMarkCache& c, const Line* lp, long from) {
    for (LineRowMarks& e : c.lines) {
        if (e.line != lp) continue;
        std::size_t keep = static_cast<std::size_t>(from / ROW_MARK_STEP);
        if (e.marks.size() > keep) e.marks.resize(keep);
        if (from == 0) e.line = nullptr;
    }
}

}  // namespace qe
