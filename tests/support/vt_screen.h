// A small xterm-like terminal emulator for screen tests.
//
// It understands the sequences of the "qetest" terminal description:
//   ESC [ r ; c H   cursor to 1-based row r, column c (missing = 1)
//   ESC [ A         cursor up, stopping at the region top when inside it
//   ESC [ K         erase from the cursor to the end of the row
//   ESC [ J         erase from the cursor to the end of the screen
//   ESC [ n L / M   insert / delete n rows at the cursor row within the
//                   scrolling region (missing = 1); the cursor goes to column 0
//   ESC [ n @ / P   insert n blank cells at the cursor (what passes the right
//                   edge is lost) / delete n cells there (blanks come in at
//                   the right); the cursor stays; a wide character cut by
//                   either is blanked
//   ESC [ t ; b r   set the scrolling region and home the cursor;
//                   ESC [ r resets it to the full screen
//   ESC M           reverse index: scroll the region down at its top row
//   ESC [ 7 m       standout on; ESC [ m and ESC [ 0 m turn it off
//   ESC [ ? 1049 h / l  enter / leave the alternate screen
//   CR, LF (scrolls the region up at its bottom row), BS, BEL (counted)
// Explicit 0 parameters mean the same as missing ones, as in xterm.
//
// Every other byte from 0x20 up, 0x80..0xFF included, is stored raw in the
// cell under the cursor (the editor's text may be EUC, one byte per cell).
// In UTF-8 mode (set_utf8) bytes from 0x80 form UTF-8 characters instead:
// one takes one cell, or two for an East Asian wide character (the second
// cell then holds nothing), and writing over either half of a wide
// character blanks the other half, as terminals do. A byte that is no part
// of a valid character is recorded in unknown() as \xNN.
// Auto-margin follows xterm: printing in the last column leaves the cursor
// there with a wrap pending, and the next printable byte first moves to
// column 0 of the next row. Cursor motion, CR, LF, BS and erases cancel it.
//
// Anything else -- other escape sequences, other parameters, other control
// bytes -- is recorded in unknown() (ESC written as \E, controls as ^X) and
// otherwise ignored, so a test can assert that the editor sent nothing the
// terminal description does not allow. A sequence cut short by a control
// byte or ESC is recorded as far as it got, then that byte is processed.
//
// The alternate screen is only a flag: entering it clears the screen,
// leaving it keeps the contents on display (the main screen is not saved).
//
// Parser state survives between feed() calls, so output may be split
// anywhere. Rows and columns are 0-based in this interface.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codecs/unicode.h"

namespace qe::test {

class VtScreen {
public:
    VtScreen(int rows, int cols);

    // Applies terminal output.
    void feed(std::string_view bytes);
    void set_utf8(bool on) { utf8_ = on; }

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // The row's bytes, one cell after the other; an empty cell is a space.
    std::string row_text(int r) const;
    // The same with trailing spaces removed.
    std::string row_trimmed(int r) const;
    bool standout(int r, int c) const;
    // What one cell holds: its byte, or in UTF-8 mode its character ("" for
    // the second half of a wide character).
    const std::string& cell(int r, int c) const { return grid_.at(r).at(c).ch; }

    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    int bells() const { return bells_; }
    bool alt_screen() const { return alt_; }
    const std::vector<std::string>& unknown() const { return unknown_; }

    // The state and every row, with standout cells marked by '^' on a line
    // below; meant for failure messages.
    std::string dump() const;

private:
    struct Cell {
        std::string ch = " ";  // empty for the second half of a wide character
        bool standout = false;
    };
    using Row = std::vector<Cell>;

    enum class State { Ground, Escape, EscapeIntermediate, Csi };

    void step(unsigned char b);
    void ground(unsigned char b);
    void abandon_sequence(unsigned char b);
    void control_sequence();
    void record_unknown(std::string_view bytes);

    void print(unsigned char b);
    void print_utf8(unsigned char b);
    void put_cell(std::string text, int cells);
    void drop_utf8();
    void move_to(int r, int c);
    void line_feed();
    void reverse_index();
    void cursor_up(int n);
    void erase(int r, int c, bool to_end_of_screen);
    void insert_cells(int n);
    void delete_cells(int n);
    void blank_cut_wide(Row& row, int c);
    void insert_rows(int n);
    void delete_rows(int n);
    void set_region(int top, int bottom);
    void scroll_up(int top, int bottom, int n);
    void scroll_down(int top, int bottom, int n);

    int rows_;
    int cols_;
    std::vector<Row> grid_;
    int row_ = 0;
    int col_ = 0;
    bool wrap_pending_ = false;
    bool standout_ = false;
    int top_ = 0;       // scrolling region, inclusive
    int bottom_ = 0;
    int bells_ = 0;
    bool alt_ = false;
    std::vector<std::string> unknown_;
    bool utf8_ = false;
    std::string utf8_bytes_;  // a UTF-8 character begun

    State state_ = State::Ground;
    std::string seq_;   // the escape sequence collected so far, ESC included
};

}  // namespace qe::test
