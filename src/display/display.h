// The display: a virtual screen that says what every row should show, a
// physical screen that records what the terminal shows, and the update that
// sends the cheapest differences. The echo line (the last row) is not part
// of either image.
#pragma once

#include <cstdint>
#include <vector>

#include "terminal/terminal.h"

namespace qe {

struct ScreenState;
struct Line;
struct ModeRow;
struct Window;

namespace rowflag {
inline constexpr uint16_t CHANGED = 0x01;
inline constexpr uint16_t STALE = 0x02;  // hash out of date
}  // namespace rowflag

struct ScreenRow {
    uint16_t hash = 0;
    uint16_t flags = 0;
    uint16_t colour = COLOUR_TEXT;
    int cost = 0;
    std::vector<unsigned char> text;  // one byte per column of the screen
};

struct ScrollCost {
    int old_index = 0;
    int new_index = 0;
    long long cost = 0;  // sums of row costs over up to MAX_ROWS rows
};

struct DisplayState {
    // Sized to the screen (rows 0..H-2, W columns) by display_fit before
    // anything is drawn, and again whenever the screen's size changes.
    int image_rows = 0;
    int image_cols = 0;
    std::vector<ScreenRow> virt;
    std::vector<ScreenRow> phys;
    ScreenRow blank;
    int vrow = 0;          // virtual cursor
    int vcol = 0;
    int row_limit = 0;     // placements at this row or below are dropped
    bool cut_at_edge = false;  // no continuation rows: what passes the last column is dropped
    int kanji_state = 0;   // 0 none, 1 after a first byte, 2 after a second byte
    bool full_redraw = true;
    // Cells a UTF-8 terminal gives an East Asian Ambiguous character (1 or 2,
    // set-ambiguous-width): with 2 such characters are sent without padding.
    int ambiguous_width = 1;
    std::vector<ScrollCost> matrix;  // (H) x (H) cells, row-major
    // Work space of the character insertion and deletion search, sized
    // with the images so that an update allocates nothing.
    ScreenRow shifted;
    std::vector<int> match_work;
    std::vector<int> match_a, match_b, match_c, match_d;
    std::vector<char> starts_fresh, starts_old;
    int cursor_row = 0;    // where the terminal cursor goes after an update
    int cursor_col = 0;
    // The keyboard's flag, which the Editor points at: the first byte of a
    // 2-byte character was inserted and its second is not in yet. The
    // screen is not updated meanwhile; a full redraw gives up the wait.
    bool* lead_byte_pending = nullptr;
    // The name a buffer's mode shows on the mode line: the modes are the
    // core's key maps, which the Editor names through this.
    const char* (*mode_name)(const ModeRow*) = nullptr;
};

// Makes the terminal's row insertions and deletions that cannot be done
// ask this display for a full repaint.
void display_watch_terminal(DisplayState& d, TermState& t);
void screen_init(ScreenState& ss);
// Sizes the screen images to the terminal's size when they differ (the
// whole screen is then drawn again at the next update).
void display_fit(ScreenState& ss);
void screen_finish(ScreenState& ss);
void display_update(ScreenState& ss);
void screen_move(ScreenState& ss, int row, int col);
void screen_put(ScreenState& ss, int c);
int screen_puts(ScreenState& ss, const char* s);
void screen_fill(ScreenState& ss, int c);
void screen_clear_rest(ScreenState& ss);
void repaint_row(ScreenState& ss, int row, ScreenRow& fresh, ScreenRow& old);
void draw_mode_line(ScreenState& ss, Window* wp);

// Measures of a line laid out on a screen of `cols` columns.
int line_screen_rows(const Line* lp, int cols);
struct RowColumn {
    int row;
    int column;
};
RowColumn row_and_column_of(const Line* lp, int offset, int cols);
int skipline(ScreenState& ss, const Line* lp, int n);
// The same on the editor's screen, resuming from the layout marks of a long
// line: rows counted only up to `limit` (the count when fewer), and the
// place of a byte.
int line_rows_upto(ScreenState& ss, const Line* lp, int limit);
RowColumn line_place_of(ScreenState& ss, const Line* lp, int offset);

// Rows of the lines from `from` up to `to` (excluded).
int rows_between(const Line* from, const Line* to, int cols);

}  // namespace qe
