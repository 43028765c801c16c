#include "display/display.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "codecs/chars.h"
#include "codecs/kanji_state.h"
#include "display/screen_state.h"
#include "display/echo.h"
#include "display/terminal_codes.h"
#include "text/line.h"

namespace qe {

namespace {

int width(const ScreenState& ss) { return ss.term.cols; }
int text_rows(const ScreenState& ss) { return ss.term.rows - 1; }  // rows 0..H-2

void row_reset(ScreenRow& r, int cols) {
    r.text.assign(static_cast<size_t>(cols), ' ');
    r.colour = COLOUR_TEXT;
    r.flags = rowflag::STALE;
    r.hash = 0;
    r.cost = 0;
}

// Records a virtual row as sent: it is no longer marked changed.
void row_copy(ScreenRow& to, ScreenRow& from) {
    from.flags = static_cast<uint16_t>(from.flags & ~rowflag::CHANGED);
    to = from;
}

void row_mark(ScreenRow& r, uint16_t colour) {
    r.flags |= rowflag::CHANGED | rowflag::STALE;
    r.colour = colour;
}

// The layout step shared by the measures, walking a line as screen_put lays
// it out. `c` is the column of the next byte; after a row ends it is 1 when
// the row's first cell is already taken (by a moved first byte, or by the
// letter of a control character whose caret ended the row before), else 0.
struct Walker {
    int cols;
    int c = 0;
    int rows = 0;
    int state = 0;  // 0 plain, 1 after a first byte, 2 after a second byte
    bool first = false;

    // Advances over byte b; true when the byte ended a row.
    bool step(unsigned char b) {
        if (b == '\t') {
            c |= 7;
            if (c >= cols - 2) {
                c = -1;
                ++rows;
            }
        } else if (chars::is_control(b) || (state != 1 && is_c1_control(b))) {
            ++c;  // shown in two cells
        }
        ++c;
        state = state == 1 ? 2 : (chars::is_kanji(b) ? 1 : 0);
        first = state == 1;
        if (c >= cols - 1) {
            ++rows;
            c = first ? 1 : c - cols + 1;
            return true;
        }
        return false;
    }

    // Where the byte at `offset` shows once the bytes before it are walked:
    // a first byte that would fall in column W - 2 moves to the next row.
    RowColumn place_of(const Line* lp, int offset) const {
        if (c == cols - 2 && offset < lp->used() && chars::is_kanji(lp->text[offset])) return {rows + 1, 0};
        return {rows, c};
    }
};

// Where row n of a line begins: the first byte shown on it (as skipline
// gives it), and whether the letter of a control character whose caret
// ended the row before takes the row's first cell.
struct RowStart {
    int offset = 0;
    bool carried_letter = false;
};

// A walk along a line that resumes from the line's nearest layout mark and
// takes marks as it passes their places (long lines only).
struct MarkedWalk {
    const Line* lp;
    LineRowMarks* m = nullptr;
    Walker w;
    int i = 0;  // the next byte to step over

    MarkedWalk(ScreenState& ss, const Line* line, int cols) : lp(line), w{cols} {
        if (lp->used() < ROW_MARK_MIN) return;
        RowMarkCache& c = ss.row_marks;
        for (LineRowMarks& e : c.lines)
            if (e.line == lp && e.cols == cols) m = &e;
        if (!m) {
            m = &c.lines[static_cast<std::size_t>(c.next)];
            c.next = (c.next + 1) % static_cast<int>(c.lines.size());
            m->line = lp;
            m->cols = cols;
            m->marks.clear();
        }
    }
    // Starts from the last mark that `before` accepts (marks are in order).
    template <class Before>
    void resume(Before before) {
        if (!m) return;
        auto it = std::partition_point(m->marks.begin(), m->marks.end(), before);
        if (it == m->marks.begin()) return;
        const RowMark& k = *(it - 1);
        w.c = k.column;
        w.rows = k.rows;
        w.state = k.state;
        w.first = k.first;
        i = k.offset;
    }
    bool at_end() const { return i >= lp->used(); }
    bool step() {
        bool ended = w.step(lp->text[i++]);
        if (m && i % ROW_MARK_STEP == 0 && static_cast<std::size_t>(i / ROW_MARK_STEP) == m->marks.size() + 1)
            m->marks.push_back({i, w.rows, w.c, static_cast<int8_t>(w.state), w.first});
        return ended;
    }
    void to_offset(int offset) {
        resume([&](const RowMark& k) { return k.offset <= offset; });
        while (i < offset && !at_end()) step();
    }
};

RowStart row_start(ScreenState& ss, const Line* lp, int n) {
    if (n <= 0) return {};  // row 0 starts at the line's first byte
    MarkedWalk mw(ss, lp, width(ss));
    mw.resume([&](const RowMark& k) { return k.rows < n; });
    while (!mw.at_end()) {
        mw.step();
        int i = mw.i - 1;
        const Walker& w = mw.w;
        if (w.rows == n) return w.first ? RowStart{i, false} : RowStart{i + 1, w.c == 1};
    }
    echo_print(ss, "Bug: skipline %d lines left", n - mw.w.rows);
    return {};
}

}  // namespace

int line_screen_rows(const Line* lp, int cols) {
    Walker w{cols};
    for (int i = 0; i < lp->used(); ++i) w.step(lp->text[i]);
    return w.rows + 1;
}

int line_rows_upto(ScreenState& ss, const Line* lp, int limit) {
    if (limit <= 1) return 1;
    MarkedWalk mw(ss, lp, width(ss));
    mw.resume([&](const RowMark& k) { return k.rows + 1 < limit; });
    while (!mw.at_end() && mw.w.rows + 1 < limit) mw.step();
    return mw.w.rows + 1;
}

RowColumn row_and_column_of(const Line* lp, int offset, int cols) {
    Walker w{cols};
    for (int i = 0; i < offset && i < lp->used(); ++i) w.step(lp->text[i]);
    return w.place_of(lp, offset);
}

RowColumn line_place_of(ScreenState& ss, const Line* lp, int offset) {
    MarkedWalk mw(ss, lp, width(ss));
    mw.to_offset(offset);
    return mw.w.place_of(lp, offset);
}

// The first byte that begins on row n: the moved first byte itself, else the
// byte after the one that ended row n - 1 (a control character's letter
// carried over does not count).
int skipline(ScreenState& ss, const Line* lp, int n) { return row_start(ss, lp, n).offset; }

int rows_between(const Line* from, const Line* to, int cols) {
    int r = 0;
    for (const Line* lp = from; lp != to; lp = lp->fwd) r += line_screen_rows(lp, cols);
    return r;
}

void display_fit(ScreenState& ss) {
    DisplayState& d = ss.display;
    int rows = std::clamp(text_rows(ss), 1, MAX_ROWS);
    int cols = std::clamp(width(ss), 1, MAX_COLS);
    if (rows == d.image_rows && cols == d.image_cols) return;
    d.virt.resize(static_cast<size_t>(rows));
    d.phys.resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        row_reset(d.virt[static_cast<size_t>(i)], cols);
        row_reset(d.phys[static_cast<size_t>(i)], cols);
    }
    row_reset(d.blank, cols);
    row_reset(d.shifted, cols);
    d.matrix.assign(static_cast<size_t>(rows + 1) * static_cast<size_t>(rows + 1), ScrollCost{});
    for (auto* v : {&d.match_a, &d.match_b, &d.match_c, &d.match_d}) v->assign(static_cast<size_t>(cols) + 1, 0);
    d.match_work.assign(2 * static_cast<size_t>(cols) + 2, 0);
    d.starts_fresh.assign(static_cast<size_t>(cols) + 1, 0);
    d.starts_old.assign(static_cast<size_t>(cols) + 1, 0);
    d.image_rows = rows;
    d.image_cols = cols;
    d.full_redraw = true;
}

void display_watch_terminal(DisplayState& d, TermState& t) {
    t.cannot_scroll = [&d] { d.full_redraw = true; };
}

void screen_init(ScreenState& ss) {
    term_open(ss.term);
    term_setup(ss.term);
    display_fit(ss);
    ss.display.full_redraw = true;
}

void screen_finish(ScreenState& ss) {
    term_set_colour(ss.term, COLOUR_TEXT);
    term_reset_region(ss.term);
    term_move(ss.term, ss.term.rows - 1, 0);
    term_erase_line(ss.term);
    term_finish(ss.term);
    ttflush(ss.term);
    term_close(ss.term);
}

void screen_move(ScreenState& ss, int row, int col) {
    display_fit(ss);
    DisplayState& d = ss.display;
    d.vrow = row;
    d.vcol = col;
    d.kanji_state = 0;
}

namespace {

void place(ScreenState& ss, int c) {
    DisplayState& d = ss.display;
    if (d.vrow < d.row_limit && d.vcol < width(ss)) d.virt[static_cast<size_t>(d.vrow)].text[static_cast<size_t>(d.vcol)] = static_cast<unsigned char>(c);
    ++d.vcol;
}

void next_row(ScreenState& ss) {
    DisplayState& d = ss.display;
    place(ss, '\\');
    ++d.vrow;
    d.vcol = 0;
}

void place_checked(ScreenState& ss, int c) {
    DisplayState& d = ss.display;
    int W = width(ss);
    place(ss, c);
    if (d.vcol < W - 1 || d.cut_at_edge) return;
    bool moved_first = d.kanji_state == 1;
    d.vcol = W - 2;
    if (moved_first) {
        // A 2-byte character never straddles two rows: move its first byte.
        place(ss, '\\');
        d.kanji_state = 0;
        next_row(ss);
        d.kanji_state = 1;
        place(ss, c);
    } else {
        ++d.vcol;
        next_row(ss);
    }
}

}  // namespace

void screen_put(ScreenState& ss, int c) {
    DisplayState& d = ss.display;
    int W = width(ss);
    c &= 0xff;
    if (c == '\t') {
        d.kanji_state = 0;
        if ((d.vcol | 7) + 1 > W - 1) {
            while (d.vcol < W - 1) place(ss, ' ');
            next_row(ss);
            return;
        }
        do place_checked(ss, ' ');
        while (d.vcol % 8 != 0 && d.vcol != 0);
        return;
    }
    if (chars::is_control(c)) {
        d.kanji_state = 0;
        place_checked(ss, '^');
        place_checked(ss, c ^ 0x40);
        return;
    }
    if (d.kanji_state != 1 && is_c1_control(c)) {
        d.kanji_state = 0;
        place_checked(ss, C1_MARK);
        place_checked(ss, c1_letter(c));
        return;
    }
    d.kanji_state = d.kanji_state == 1 ? 2 : (chars::is_kanji(c) ? 1 : 0);
    place_checked(ss, c);
}

int screen_puts(ScreenState& ss, const char* s) {
    int n = 0;
    for (; s[n]; ++n) screen_put(ss, static_cast<unsigned char>(s[n]));
    return n;
}

void screen_fill(ScreenState& ss, int c) {
    DisplayState& d = ss.display;
    if (d.vcol <= 0) return;
    while (d.vcol < width(ss)) place(ss, c);
}

void screen_clear_rest(ScreenState& ss) {
    DisplayState& d = ss.display;
    while (d.vcol < width(ss)) place(ss, ' ');
}

namespace {

// The code letters of the buffer's file, the keyboard and the display,
// what a save writes besides the text (the byte-order mark, CR LF), and
// ':'.
void kanji_mode_letters(ScreenState& ss, const Buffer* bp) {
    screen_put(ss, kanji_letter(bp->kanji_code));
    screen_put(ss, kanji_letter(ss.kanji.input_code));
    screen_put(ss, kanji_letter(ss.kanji.display_code));
    if (bp->bom && bp->kanji_code == KANJI_UTF8) screen_puts(ss, "/BOM");
    if (bp->line_end == LineEnd::CRLF) screen_puts(ss, "/CRLF");
    screen_put(ss, ':');
}

}  // namespace

void draw_mode_line(ScreenState& ss, Window* wp) {
    DisplayState& d = ss.display;
    int row = wp->first_row + wp->rows;
    if (row < 0 || row >= text_rows(ss)) return;
    Buffer* bp = wp->buffer;
    row_mark(d.virt[row], COLOUR_MODE);
    screen_move(ss, row, 0);
    d.row_limit = row + 1;
    d.cut_at_edge = true;  // a long mode line is cut at the last column
    screen_puts(ss, "--");
    screen_puts(ss, bp->read_only() ? "%%" : bp->changed() ? "**" : "--");
    screen_puts(ss, "-Qe: ");
    int placed = 9 + screen_puts(ss, bp->name.c_str());
    for (; placed < 42; ++placed) screen_put(ss, ' ');
    screen_put(ss, '(');
    kanji_mode_letters(ss, bp);
    for (int m = 0; m <= bp->top_mode; ++m) {
        if (m > 0) screen_put(ss, '-');
        if (d.mode_name) screen_puts(ss, d.mode_name(bp->modes[m]));
    }
    screen_put(ss, ')');
    screen_fill(ss, '-');
    d.cut_at_edge = false;
}

namespace {

// A window's dot line: the dot's row and column in the line, and the rows
// of the line up to a bound only when they are asked for.
struct DotLine {
    MarkedWalk mw;
    RowColumn at;

    DotLine(ScreenState& ss, const Window* wp, int cols) : mw(ss, wp->dot_line, cols) {
        mw.to_offset(wp->dot_offset);
        at = mw.w.place_of(mw.lp, wp->dot_offset);
    }
    // The line's rows, or `limit` when it has at least that many.
    int rows(int limit) {
        while (!mw.at_end() && mw.w.rows + 1 < limit) mw.step();
        return std::min(mw.w.rows + 1, std::max(limit, 1));
    }
};

// The dot's row in the window, given its row within the dot line; the
// window's row count when the walk from the top line meets the window's end
// or the buffer's end first (so a far-away dot costs only a window of lines).
int dot_window_row(ScreenState& ss, const Window* wp, int row_in_line) {
    Line* header = wp->buffer->header;
    int r = -wp->top_row_offset;
    for (Line* lp = wp->top_line; lp != wp->dot_line; lp = lp->fwd) {
        if (lp == header || r >= wp->rows) return wp->rows;
        r += line_rows_upto(ss, lp, wp->rows - r + 1);
    }
    return r + row_in_line;
}

// Chooses the top line that puts the dot on the reframe row, or as near to
// it as the buffer's start allows; returns the dot's row in the window.
int reframe(ScreenState& ss, Window* wp, int row_in_line) {
    int f = wp->reframe_row;
    int target;
    if (f > 0) target = std::min(f - 1, wp->rows - 1);
    else if (f < 0) target = std::max(wp->rows + f, 0);
    else target = wp->rows / 2;
    int t = target - row_in_line;  // rows still to fill above the dot line
    Line* lp = wp->dot_line;
    Line* header = wp->buffer->header;
    while (t > 0 && lp->back != header) {
        lp = lp->back;
        t -= line_rows_upto(ss, lp, INT_MAX);
    }
    int short_by = std::max(t, 0);  // the buffer starts fewer rows above
    wp->top_line = lp;
    wp->top_row_offset = static_cast<int>(short_by - t);
    wp->flags |= wflag::FULL;
    return target - short_by;
}

void blank_virtual_row(ScreenState& ss, int r) {
    ScreenRow& row = ss.display.virt[r];
    row_mark(row, COLOUR_TEXT);
    std::fill(row.text.begin(), row.text.end(), ' ');
}

// Draws one line of `line_rows` rows starting at screen row r (possibly
// above the window); returns the row after it.
int draw_line(ScreenState& ss, const Window* wp, const Line* lp, int r, int line_rows) {
    DisplayState& d = ss.display;
    int end_row = r + line_rows;
    int window_end = wp->first_row + wp->rows;
    int stop = lp->used();
    if (end_row > window_end) {
        stop = skipline(ss, lp, window_end - r);
        end_row = window_end;
    }
    RowStart start;
    if (r < wp->first_row) {
        start = row_start(ss, lp, wp->first_row - r);
        r = wp->first_row;
    }
    for (int i = r; i < end_row; ++i) row_mark(d.virt[i], COLOUR_TEXT);
    screen_move(ss, r, 0);
    d.row_limit = end_row;
    if (start.carried_letter) {
        int b = lp->text[start.offset - 1];
        screen_put(ss, chars::is_control(b) ? b ^ 0x40 : c1_letter(b));
    }
    for (int i = start.offset; i < stop; ++i) screen_put(ss, lp->text[i]);
    if (stop < lp->used()) screen_fill(ss, '\\');
    else screen_clear_rest(ss);
    return end_row;
}

// Draws what the window's flags ask for; the dot line of `dot_rows` rows
// begins on screen row `dot_top`. True when that was every row.
bool draw_window(ScreenState& ss, Window* wp, int dot_top, int dot_rows) {
    Line* header = wp->buffer->header;
    if ((wp->flags & ~wflag::MODE) == wflag::EDIT) {
        if (wp->dot_line != header) draw_line(ss, wp, wp->dot_line, dot_top, dot_rows);
        return false;
    }
    if (!(wp->flags & (wflag::EDIT | wflag::FULL))) return false;
    int r = wp->first_row - wp->top_row_offset;
    Line* lp = wp->top_line;
    int window_end = wp->first_row + wp->rows;
    while (r < window_end) {
        if (lp == header) {
            if (r >= wp->first_row) blank_virtual_row(ss, r);
            ++r;
            continue;
        }
        r = draw_line(ss, wp, lp, r, lp == wp->dot_line ? dot_rows : line_rows_upto(ss, lp, window_end - r + 1));
        lp = lp->fwd;
    }
    return true;
}

// Reframes the window when the dot is out of view (`row`, the dot's row in
// the window, then follows), draws what its flags ask for and clears them.
// True when every row of the window was drawn.
bool update_window(ScreenState& ss, Window* wp, DotLine& dot, int& row) {
    int row_in_line = dot.at.row;
    // Rows of the dot line past the window's end are never shown.
    int dot_rows = dot.rows(row_in_line + wp->rows + 1);
    if (dot_rows != wp->dot_line_height) wp->flags |= wflag::FULL;
    if (row < 0 || row >= wp->rows) row = reframe(ss, wp, row_in_line);
    bool whole = draw_window(ss, wp, wp->first_row + row - row_in_line, dot_rows);
    if (wp->flags & wflag::MODE) draw_mode_line(ss, wp);
    wp->flags = 0;
    wp->reframe_row = 0;
    wp->dot_line_height = static_cast<int>(dot_rows);
    wp->drawn_top_row_offset = wp->top_row_offset;
    return whole;
}

void update_hash(ScreenState& ss, ScreenRow& row) {
    if (!(row.flags & rowflag::STALE)) return;
    int W = width(ss);
    int n = W;
    while (n > 0 && row.text[n - 1] == ' ') --n;
    row.cost = n + std::min(W - n, ss.term.erase_cost);
    uint16_t h = 0;
    for (int i = n - 1; i >= 0; --i) h = static_cast<uint16_t>(h * 33 + static_cast<signed char>(row.text[i]));
    row.hash = h;
    row.flags &= static_cast<uint16_t>(~rowflag::STALE);
}

void send_byte(ScreenState& ss, int c) {
    kanji_display_putc(ss, c);
    ++ss.term.cursor_col;
}

// The rows [o, o+n) go through the cheapest mix of row insertion, deletion
// and repainting.
struct Scroller {
    ScreenState& ss;
    int o;
    int n;

    ScrollCost& cell(int i, int j) {
        return ss.display.matrix[static_cast<size_t>(i) * static_cast<size_t>(ss.display.image_rows + 1) +
                                 static_cast<size_t>(j)];
    }
    ScreenRow& old_row(int i) { return ss.display.phys[o + i - 1]; }
    ScreenRow& new_row(int j) { return ss.display.virt[o + j - 1]; }

    void compute() {
        long long I = ss.term.insert_cost;
        long long D = ss.term.delete_cost;
        cell(0, 0) = {0, 0, 0};
        for (int j = 1; j <= n; ++j) cell(0, j) = {0, j - 1, cell(0, j - 1).cost + I + new_row(j).cost};
        for (int i = 1; i <= n; ++i) cell(i, 0) = {i - 1, 0, i * D};
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                ScrollCost best{i - 1, j, cell(i - 1, j).cost + (j == n ? 0 : D)};
                long long insert = cell(i, j - 1).cost + new_row(j).cost + (i == n ? 0 : I);
                if (insert < best.cost) best = {i, j - 1, insert};
                long long replace = cell(i - 1, j - 1).cost;
                if (old_row(i).hash != new_row(j).hash || old_row(i).colour != new_row(j).colour)
                    replace += new_row(j).cost;
                if (replace < best.cost) best = {i - 1, j - 1, replace};
                cell(i, j) = best;
            }
        }
    }

    void carry_out(int i, int j) {
        if (i == 0 && j == 0) return;
        ScrollCost& c = cell(i, j);
        if (c.old_index == i && c.new_index == j - 1) {
            int jj = j;
            while (!(i == 0 && jj == 0) && cell(i, jj).old_index == i && cell(i, jj).new_index == jj - 1) --jj;
            int k = j - jj;
            int count = i == n ? 0 : k;
            carry_out(i, jj);
            if (count) {
                term_set_colour(ss.term, COLOUR_TEXT);
                ttinsl(ss.term, o + j - count, o + n - 1, count);
            }
            for (int r = o + j - k; r <= o + j - 1; ++r) repaint_row(ss, r, ss.display.virt[r], ss.display.blank);
        } else if (c.old_index == i - 1 && c.new_index == j) {
            int ii = i;
            while (!(ii == 0 && j == 0) && cell(ii, j).old_index == ii - 1 && cell(ii, j).new_index == j) --ii;
            int count = j == n ? 0 : i - ii;
            if (count) {
                term_set_colour(ss.term, COLOUR_TEXT);
                ttdell(ss.term, o + i - count, o + n - 1, count);
            }
            carry_out(ii, j);
        } else {
            carry_out(i - 1, j - 1);
            repaint_row(ss, o + j - 1, new_row(j), old_row(i));
        }
    }
};

}  // namespace

namespace {

// What repainting a row of unchanged colour sends: the bytes from..to of the
// new row after moving to `from`, then an erase to the end if `erase`.
struct RowPlan {
    bool none = true;  // nothing differs
    int first = 0;     // the first differing column
    int from = 0;
    int to = 0;
    bool erase = false;
    bool move = false;          // the cursor is moved to `from`
    bool kanji_follows = false; // a two-byte character follows the range
};

RowPlan plan_row(const ScreenState& ss, const ScreenRow& fresh, const ScreenRow& old) {
    const TermState& t = ss.term;
    int W = width(ss);
    int sg = t.sg;
    RowPlan p;
    int first = 0;
    while (first < W) {
        if (fresh.text[first] != old.text[first]) break;
        if (chars::is_kanji(fresh.text[first]) && first + 1 < W) {
            if (fresh.text[first + 1] != old.text[first + 1]) break;
            first += 2;
        } else {
            ++first;
        }
    }
    if (first >= W) return p;
    p.none = false;
    p.first = first;
    int end = W;
    bool tail_nonblank = false;
    while (end > first && fresh.text[end - 1] == old.text[end - 1]) {
        int b = end - 1;
        if (chars::is_kanji(fresh.text[b])) {
            if (b - 1 < first || fresh.text[b - 1] != old.text[b - 1]) break;
            tail_nonblank = true;
            p.kanji_follows = true;
            end -= 2;
        } else {
            if (fresh.text[b] != ' ') tail_nonblank = true;
            p.kanji_follows = false;
            end -= 1;
        }
    }
    if (!tail_nonblank && fresh.colour == COLOUR_TEXT) {
        int blanks_start = end;
        while (blanks_start > first && fresh.text[blanks_start - 1] == ' ') --blanks_start;
        if (end - blanks_start > t.erase_cost) {
            end = blanks_start;
            p.erase = true;
        }
    }
    p.from = first;
    p.to = end;
    if (sg >= 0 && fresh.colour == COLOUR_MODE && sg > 0) {
        p.from = std::max(p.from, sg);
        p.to = std::min(p.to, W - sg);
    }
    p.move = sg < 0 || p.from < p.to || p.erase;
    return p;
}

// Bytes the plan sends with the cursor at (row, col); conversion of the
// display code is not counted, it is the same whichever way the row goes.
int plan_cost(ScreenState& ss, const RowPlan& p, int row, int cursor_row, int cursor_col) {
    if (p.none) return 0;
    int n = std::max(p.to - p.from, 0) + (p.erase ? ss.term.erase_cost : 0);
    if (p.move && (row != cursor_row || p.from != cursor_col)) n += term_move_cost(ss.term, row, p.from);
    return n;
}

void send_plan(ScreenState& ss, int row, const ScreenRow& fresh, const RowPlan& p) {
    int W = width(ss);
    if (p.move) term_move(ss.term, row, p.from);
    if (ss.term.sg < 0) term_set_colour(ss.term, fresh.colour);
    for (int i = p.from; i < p.to; ++i) send_byte(ss, fresh.text[i]);
    kanji_display_shift(ss, (p.to < W && !p.erase && p.kanji_follows) ? 1 : 0);
    if (p.erase) term_erase_line(ss.term);
}

// Marks in `starts` the columns from `from` on where a character of the row
// begins (a 2-byte character covers two columns).
void mark_starts(const ScreenRow& r, int from, int W, std::vector<char>& starts) {
    std::fill(starts.begin(), starts.end(), 0);
    for (int c = from; c < W; c += chars::is_kanji(r.text[c]) ? 2 : 1) starts[c] = 1;
}

// For every k in 0..n-1: how many bytes from position k of `text` equal the
// first bytes of `pattern` (both n bytes, read through the index maps), by
// the Z algorithm over pattern + separator + text: linear in n.
template <class P, class T>
void match_lengths(int n, P pattern, T text, std::vector<int>& work, std::vector<int>& out) {
    int m = 2 * n + 1;
    auto at = [&](int i) { return i < n ? pattern(i) : i == n ? -1 : text(i - n - 1); };
    work[0] = m;
    int l = 0, r = 0;
    for (int i = 1; i < m; ++i) {
        int z = i < r ? std::min(r - i, work[i - l]) : 0;
        while (i + z < m && at(z) == at(i + z)) ++z;
        work[i] = z;
        if (i + z > r) {
            l = i;
            r = i + z;
        }
    }
    for (int k = 0; k < n; ++k) out[k] = work[n + 1 + k];
}

// A text row whose new contents are the old ones with characters inserted or
// deleted at one place: inserting or deleting them on the terminal and
// repainting what still differs (the cells at the right margin) may send
// less than rewriting the rest of the row. The row as the terminal shows it
// after the shift is put into the display's `shifted` row.
struct Shift {
    int count = 0;  // > 0 insert, < 0 delete
    int cost = 0;
};

// The row the terminal shows after inserting k characters of `fresh` (k > 0)
// or deleting -k characters at `first`.
void make_shifted(ScreenState& ss, const ScreenRow& fresh, const ScreenRow& old, int first, int k) {
    int W = width(ss);
    ScreenRow& mid = ss.display.shifted;
    mid = old;
    if (k > 0) {
        std::memmove(mid.text.data() + first + k, old.text.data() + first, static_cast<size_t>(W - first - k));
        std::memcpy(mid.text.data() + first, fresh.text.data() + first, static_cast<size_t>(k));
    } else {
        k = -k;
        std::memmove(mid.text.data() + first, old.text.data() + first + k, static_cast<size_t>(W - first - k));
        std::memset(mid.text.data() + W - k, ' ', static_cast<size_t>(k));
    }
}

// The exact cost of a shift by k at `first`, with the cursor moved there.
int shift_cost(ScreenState& ss, int row, const ScreenRow& fresh, const ScreenRow& old, int first, int move, int k) {
    make_shifted(ss, fresh, old, first, k);
    RowPlan rest = plan_row(ss, fresh, ss.display.shifted);
    if (k > 0) return move + term_insert_chars_cost(ss.term, k) + k + plan_cost(ss, rest, row, row, first + k);
    return move + term_delete_chars_cost(ss.term, -k) + plan_cost(ss, rest, row, row, first);
}

// Chooses the shift. For each count k the cells left to repaint after the
// shift are those between the first and the last column that still differ;
// the longest runs that match from the left and from the right for every k
// at once come from four linear matchings, so the search costs time linear
// in the row's width. The best insertion and the best deletion by that
// estimate are then priced exactly against repainting without a shift.
bool best_shift(ScreenState& ss, int row, const ScreenRow& fresh, const ScreenRow& old, int first, int plain_cost,
                Shift& best) {
    TermState& t = ss.term;
    DisplayState& d = ss.display;
    int W = width(ss);
    bool can_insert = t.IC || t.ic;
    bool can_delete = t.DC || t.dc;
    if (!can_insert && !can_delete) return false;
    int move = (row == t.cursor_row && first == t.cursor_col) ? 0 : term_move_cost(ss.term, row, first);
    if (move + 1 >= plain_cost) return false;
    int n = W - first;  // the columns first..W-1
    auto fresh_at = [&](int i) { return static_cast<int>(fresh.text[first + i]); };
    auto old_at = [&](int i) { return static_cast<int>(old.text[first + i]); };
    auto fresh_back = [&](int i) { return static_cast<int>(fresh.text[W - 1 - i]); };
    auto old_back = [&](int i) { return static_cast<int>(old.text[W - 1 - i]); };
    // a[k]: fresh from first+k matches old from first (after an insertion);
    // b[k]: old from first+k matches fresh from first (after a deletion);
    // c[k]: old ending at W-1-k matches fresh ending at W-1 (insertion);
    // e[k]: fresh ending at W-1-k matches old ending at W-1 (deletion).
    std::vector<int>& a = d.match_a;
    std::vector<int>& b = d.match_b;
    std::vector<int>& c = d.match_c;
    std::vector<int>& e = d.match_d;
    match_lengths(n, old_at, fresh_at, d.match_work, a);
    match_lengths(n, fresh_at, old_at, d.match_work, b);
    match_lengths(n, fresh_back, old_back, d.match_work, c);
    match_lengths(n, old_back, fresh_back, d.match_work, e);
    mark_starts(fresh, first, W, d.starts_fresh);
    mark_starts(old, first, W, d.starts_old);
    int trailing_blanks = 0;
    while (trailing_blanks < n && fresh.text[W - 1 - trailing_blanks] == ' ') ++trailing_blanks;

    // The cells still to send after the shift: from `left` to `right`, and a
    // cursor motion when they do not follow on at once.
    auto rest = [&](int at, int left, int right) {
        if (left >= right) return 0;
        return right - left + (left == at ? 0 : term_move_cost(ss.term, row, left));
    };
    int best_insert = 0, best_insert_cost = plain_cost;
    int best_delete = 0, best_delete_cost = plain_cost;
    for (int k = 1; first + k < W - 1; ++k) {
        if (can_insert && move + k < best_insert_cost && a[k] > 0 && d.starts_fresh[first + k]) {
            int at = first + k;
            int left = at + a[k];
            int right = W - std::min(c[k], n - k);
            int cost = move + term_insert_chars_cost(ss.term, k) + k + rest(at, left, right);
            if (cost < best_insert_cost) {
                best_insert_cost = cost;
                best_insert = k;
            }
        }
        if (can_delete && b[k] > 0 && d.starts_old[first + k]) {
            int left = first + std::min(b[k], n - k);
            int right = trailing_blanks < k ? W - trailing_blanks : W - k - std::min(e[k], n - k);
            int cost = move + term_delete_chars_cost(ss.term, k) + rest(first, left, right);
            if (cost < best_delete_cost) {
                best_delete_cost = cost;
                best_delete = k;
            }
        }
    }
    bool found = false;
    best.cost = plain_cost;
    for (int k : {best_insert, -best_delete}) {
        if (k == 0) continue;
        int cost = shift_cost(ss, row, fresh, old, first, move, k);
        if (cost < best.cost) {
            best = {k, cost};
            found = true;
        }
    }
    if (found) make_shifted(ss, fresh, old, first, best.count);
    return found;
}

}  // namespace

void repaint_row(ScreenState& ss, int row, ScreenRow& fresh, ScreenRow& old) {
    TermState& t = ss.term;
    int W = width(ss);
    int sg = t.sg;
    if (fresh.colour != old.colour) {
        term_move(ss.term, row, 0);
        if (old.colour != COLOUR_TEXT && sg >= 0) term_erase_line(ss.term);
        term_set_colour(ss.term, fresh.colour);
        int start = std::max(sg, 0);
        int end = sg < 0 ? W : (sg == 0 ? W - 1 : W - sg);
        term_move(ss.term, row, start);  // sends nothing when the cursor is there
        for (int i = start; i < end; ++i) send_byte(ss, fresh.text[i]);
        kanji_display_shift(ss, 0);
    } else {
        RowPlan plain = plan_row(ss, fresh, old);
        if (plain.none) {
            ttflush(ss.term);
            return;
        }
        Shift shift;
        if (fresh.colour == COLOUR_TEXT &&
            best_shift(ss, row, fresh, old, plain.first,
                       plan_cost(ss, plain, row, t.cursor_row, t.cursor_col), shift)) {
            int first = plain.first;
            term_move(ss.term, row, first);
            term_set_colour(ss.term, COLOUR_TEXT);
            if (shift.count > 0) {
                term_insert_chars(ss.term, shift.count);
                for (int i = first; i < first + shift.count; ++i) send_byte(ss, fresh.text[i]);
                kanji_display_shift(ss, chars::is_kanji(ss.display.shifted.text[first + shift.count]) ? 1 : 0);
            } else {
                term_delete_chars(ss.term, -shift.count);
            }
            plain = plan_row(ss, fresh, ss.display.shifted);
        }
        if (!plain.none) send_plan(ss, row, fresh, plain);
    }
    term_set_colour(ss.term, COLOUR_TEXT);
    ttflush(ss.term);
}

void display_update(ScreenState& ss) {
    if (term_typeahead(ss.term)) return;
    display_fit(ss);
    DisplayState& d = ss.display;
    if (d.full_redraw) {
        for (Window* wp = ss.windows; wp; wp = wp->next) wp->flags |= wflag::FULL | wflag::MODE;
        if (d.lead_byte_pending) *d.lead_byte_pending = false;
    } else if (d.lead_byte_pending && *d.lead_byte_pending) {
        return;
    }
    int W = width(ss);
    Window* cur = ss.cw();
    bool some_window_full = false;
    for (Window* wp = ss.windows; wp; wp = wp->next) {
        // Every row of a window moves when its top row offset changed, even
        // if only the dot line was edited.
        if (wp->top_row_offset != wp->drawn_top_row_offset) wp->flags |= wflag::FULL;
        if (wp->flags == 0 && wp != cur) continue;
        DotLine dot(ss, wp, W);
        int row = (wp->flags & wflag::REFRAME) ? wp->rows : dot_window_row(ss, wp, dot.at.row);
        if (wp->flags != 0 || row < 0 || row >= wp->rows) some_window_full |= update_window(ss, wp, dot, row);
        if (wp == cur) {
            d.cursor_row = wp->first_row + row;
            d.cursor_col = dot.at.column;
        }
    }
    int H1 = text_rows(ss);
    TermState& t = ss.term;
    if (d.full_redraw) {
        // Every row is repainted here, the mode lines (each window was given
        // its mode-line flag above) with the rest.
        d.full_redraw = false;
        ss.echo.message = false;
        t.region_top = t.region_bottom = UNKNOWN_POS;
        t.colour = COLOUR_UNKNOWN;
        t.cursor_row = t.cursor_col = UNKNOWN_POS;
        term_move(ss.term, 0, 0);
        term_erase_page(ss.term);
        for (int r = 0; r < H1; ++r) {
            repaint_row(ss, r, d.virt[r], d.blank);
            row_copy(d.phys[r], d.virt[r]);
        }
    } else if (some_window_full) {
        for (int r = 0; r < H1; ++r) {
            update_hash(ss, d.virt[r]);
            update_hash(ss, d.phys[r]);
        }
        auto same = [&](int r) { return d.virt[r].hash == d.phys[r].hash && d.virt[r].colour == d.phys[r].colour; };
        int top = 0;
        while (top < H1 && same(top)) {
            repaint_row(ss, top, d.virt[top], d.phys[top]);
            row_copy(d.phys[top], d.virt[top]);
            ++top;
        }
        if (top < H1) {
            int bottom = H1 - 1;
            while (bottom > top && same(bottom)) {
                repaint_row(ss, bottom, d.virt[bottom], d.phys[bottom]);
                row_copy(d.phys[bottom], d.virt[bottom]);
                --bottom;
            }
            int n = bottom - top + 1;
            if (n <= 0) {
                // An empty band cannot happen; should it, the next update
                // repaints everything rather than stop the editor.
                d.full_redraw = true;
            } else {
                Scroller s{ss, top, n};
                s.compute();
                s.carry_out(n, n);
                for (int r = top; r <= bottom; ++r) row_copy(d.phys[r], d.virt[r]);
            }
        }
    } else {
        for (int r = 0; r < H1; ++r) {
            if (!(d.virt[r].flags & rowflag::CHANGED)) continue;
            repaint_row(ss, r, d.virt[r], d.phys[r]);
            row_copy(d.phys[r], d.virt[r]);
        }
    }
    term_move(ss.term, d.cursor_row, d.cursor_col);
    ttflush(ss.term);
}

}  // namespace qe
