/*
 * Turns a stream of terminal output into a grid of cells, a cursor and a list of whatever was not
 * understood. feed() passes bytes singly to step(), where state_ decides whether a byte is plain
 * output for ground() or extends the sequence held in seq_. A finished CSI sequence goes to
 * control_sequence(), which picks the cursor, erase, insert, delete or region method. Printable
 * bytes reach put_cell() through print(), directly or once print_utf8() has a whole character.
 * These methods share row_, col_ and wrap_pending_, and rows are shifted only in scroll_up() and
 * scroll_down().
 */
#include "support/vt_screen.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace qe::test {

namespace {

constexpr unsigned char ESC = 0x1B;

// Parameter values are capped so absurd numbers cannot overflow an int.
constexpr int PARAM_CAP = 100000;

// ESC as \E, other controls as ^X, bytes from 0x80 as \xNN.
std::string printable(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b == ESC) {
            out += "\\E";
        } else if (b < 0x20 || b == 0x7F) {
            out += '^';
            // Flipping bit 6 gives the caret letter: tab 0x09 becomes 0x49 'I', and DEL 0x7F
            // becomes 0x3F '?'.
            out += static_cast<char>(b ^ 0x40);
        } else if (b >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// Splits "12;;3" into {12, -1, 3}; -1 marks a missing parameter. Returns
// false when anything but digits and ';' appears.
bool parse_params(std::string_view body, std::vector<int>& params) {
    params.clear();
    // An empty body gives no parameters at all, whereas ";" gives {-1, -1}. control_sequence()
    // counts them, so the difference matters.
    if (body.empty()) return true;
    int value = -1;
    for (char ch : body) {
        if (ch == ';') {
            params.push_back(value);
            value = -1;
        } else if (ch >= '0' && ch <= '9') {
            // max() turns the "missing" -1 into 0 at the first digit. Capping after every digit
            // keeps the next product at 1000009 or less, well within an int.
            value = std::min(std::max(value, 0) * 10 + (ch - '0'), PARAM_CAP);
        } else {
            return false;
        }
    }
    // The last parameter has no ';' after it, so it is stored here; "12;" ends as {12, -1}.
    params.push_back(value);
    return true;
}

// Parameter i, with missing and 0 both meaning `fallback`.
int param(const std::vector<int>& params, std::size_t i, int fallback) {
    return i < params.size() && params[i] > 0 ? params[i] : fallback;
}

// True when the only parameter, if any, is missing or 0.
bool default_only(const std::vector<int>& params) {
    return params.empty() || (params.size() == 1 && params[0] <= 0);
}

}  // namespace

// The scrolling region starts as the full screen, since top_ is 0 and bottom_ the last row.
VtScreen::VtScreen(int rows, int cols)
    : rows_(rows), cols_(cols), grid_(rows, Row(cols)), bottom_(rows - 1) {
    if (rows < 1 || cols < 1) throw std::invalid_argument("VtScreen size");
}

void VtScreen::feed(std::string_view bytes) {
    for (char ch : bytes) step(static_cast<unsigned char>(ch));
}

std::string VtScreen::row_text(int r) const {
    std::string out;
    for (const Cell& cell : grid_.at(r)) out += cell.ch;
    return out;
}

std::string VtScreen::row_trimmed(int r) const {
    std::string out = row_text(r);
    // For an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

bool VtScreen::standout(int r, int c) const {
    return grid_.at(r).at(c).standout;
}

std::string VtScreen::dump() const {
    char head[160];
    std::snprintf(head, sizeof head,
                  "cursor %d,%d%s  region %d-%d  standout %s  alt %s  "
                  "bells %d  unknown %zu\n",
                  row_, col_, wrap_pending_ ? " (wrap pending)" : "", top_,
                  bottom_, standout_ ? "on" : "off", alt_ ? "on" : "off",
                  bells_, unknown_.size());
    std::string out = head;
    for (int r = 0; r < rows_; ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        out += number + row_text(r) + "|\n";
        std::string marks;
        // One mark per cell, not per byte, so a wide character gets two marks. The line is added
        // only when some cell in the row stands out.
        for (const Cell& cell : grid_[r]) marks += cell.standout ? '^' : ' ';
        if (marks.find('^') != std::string::npos) out += "  |" + marks + "|\n";
    }
    return out;
}

void VtScreen::step(unsigned char b) {
    switch (state_) {
    case State::Ground:
        ground(b);
        return;
    case State::Escape:
        if (b == '[') {
            seq_ += '[';
            state_ = State::Csi;
        } else if (b >= 0x20 && b <= 0x2F) {
            seq_ += static_cast<char>(b);
            state_ = State::EscapeIntermediate;
        } else if (b >= 0x30 && b <= 0x7E) {
            seq_ += static_cast<char>(b);
            state_ = State::Ground;
            // ESC M is the only sequence without '[' that acts; other final bytes are recorded as
            // unknown.
            if (b == 'M') {
                reverse_index();
            } else {
                record_unknown(seq_);
            }
        } else {
            abandon_sequence(b);
        }
        return;
    case State::EscapeIntermediate:
        // ESC ( B and the like: nothing of this kind is understood.
        if (b >= 0x20 && b <= 0x7E) {
            seq_ += static_cast<char>(b);
            if (b >= 0x30) {
                state_ = State::Ground;
                record_unknown(seq_);
            }
        } else {
            abandon_sequence(b);
        }
        return;
    case State::Csi:
        if (b >= 0x20 && b <= 0x7E) {
            seq_ += static_cast<char>(b);
            // Bytes 0x20..0x3F are parameters or intermediates and are only collected; the first
            // byte from 0x40 up is the final one and runs the sequence.
            if (b >= 0x40) {
                state_ = State::Ground;
                control_sequence();
            }
        } else {
            abandon_sequence(b);
        }
        return;
    }
}

void VtScreen::ground(unsigned char b) {
    // This must come before the switch, so that the unfinished character is recorded ahead of
    // whatever b does, even when b is ESC or a control.
    if (!utf8_bytes_.empty() && b < 0x80) drop_utf8();  // a character cut short
    switch (b) {
    case ESC:
        seq_.assign(1, static_cast<char>(ESC));
        state_ = State::Escape;
        return;
    case '\r':
        wrap_pending_ = false;
        col_ = 0;
        return;
    case '\n':
        line_feed();
        return;
    case '\b':
        wrap_pending_ = false;
        if (col_ > 0) --col_;
        return;
    case 0x07:
        ++bells_;
        return;
    default:
        break;
    }
    if (b < 0x20 || b == 0x7F) {
        const char ch = static_cast<char>(b);
        record_unknown(std::string_view(&ch, 1));
        return;
    }
    print(b);
}

void VtScreen::abandon_sequence(unsigned char b) {
    // The state is reset and seq_ recorded before b is handled, because b may be ESC, which makes
    // ground() overwrite seq_ and enter Escape again.
    state_ = State::Ground;
    record_unknown(seq_);
    ground(b);
}

void VtScreen::record_unknown(std::string_view bytes) {
    unknown_.push_back(printable(bytes));
}

// seq_ holds ESC [ parameters final.
void VtScreen::control_sequence() {
    std::string_view body(seq_);
    // Drops ESC and '['. For ESC [ 2 ; 4 H this leaves "2;4H", which splits into final 'H' and
    // body "2;4". step() calls this only after appending the final byte, so back() has a character
    // to read.
    body.remove_prefix(2);
    const char final = body.back();
    body.remove_suffix(1);
    const bool dec_private = !body.empty() && body.front() == '?';
    if (dec_private) body.remove_prefix(1);

    std::vector<int> p;
    if (!parse_params(body, p)) {
        record_unknown(seq_);
        return;
    }
    if (dec_private) {
        if (p.size() == 1 && p[0] == 1049 && (final == 'h' || final == 'l')) {
            alt_ = final == 'h';
            // Only the cells are cleared; row_ and col_ keep their values, so the next byte prints
            // where the cursor already was.
            if (alt_) erase(0, 0, true);
        } else {
            record_unknown(seq_);
        }
        return;
    }

    bool known = true;
    switch (final) {
    case 'H':
        known = p.size() <= 2;
        // Parameters are 1-based and the grid 0-based. ESC [ ; 4 H parses as {-1, 4} and moves to
        // row 0, column 3.
        if (known) move_to(param(p, 0, 1) - 1, param(p, 1, 1) - 1);
        break;
    case 'A':
        known = p.size() <= 1;
        if (known) cursor_up(param(p, 0, 1));
        break;
    case 'K':
    case 'J':
        // Other parameters select other erasures, such as 1 for the part before the cursor, so
        // they are recorded rather than treated as the default.
        known = default_only(p);
        if (known) erase(row_, col_, final == 'J');
        break;
    case 'L':
    case 'M':
        known = p.size() <= 1;
        if (known && final == 'L') insert_rows(param(p, 0, 1));
        if (known && final == 'M') delete_rows(param(p, 0, 1));
        break;
    case '@':
    case 'P':
        known = p.size() <= 1;
        if (known && final == '@') insert_cells(param(p, 0, 1));
        if (known && final == 'P') delete_cells(param(p, 0, 1));
        break;
    case 'r':
        known = p.size() <= 2;
        if (known) set_region(param(p, 0, 1), param(p, 1, rows_));
        break;
    case 'm':
        // All parameters are checked before any is applied: "7;1" is recorded and leaves standout
        // as it was.
        known = std::all_of(p.begin(), p.end(),
                            [](int v) { return v <= 0 || v == 7; });
        if (known) {
            // ESC [ m has no parameters for the loop below to see, so it is handled here.
            // Otherwise the last one wins: "0;7" turns standout on and "7;0" turns it off.
            if (p.empty()) standout_ = false;
            for (int v : p) standout_ = v == 7;
        }
        break;
    default:
        known = false;
        break;
    }
    if (!known) record_unknown(seq_);
}

void VtScreen::print(unsigned char b) {
    // Outside UTF-8 mode a byte from 0x80 up fills one cell as it is.
    if (utf8_ && (b >= 0x80 || !utf8_bytes_.empty())) {
        print_utf8(b);
        return;
    }
    put_cell(std::string(1, static_cast<char>(b)), 1);
}

// A character of `cells` cells at the cursor. A wide one that does not fit
// in the row's last column goes to the next row.
void VtScreen::put_cell(std::string text, int cells) {
    if (wrap_pending_ || (cells == 2 && col_ == cols_ - 1)) {
        // line_feed() keeps the column, so column 0 is set separately. The wrap must finish before
        // the row reference below is taken, since it can change row_ or scroll the grid.
        line_feed();
        col_ = 0;
        wrap_pending_ = false;
    }
    Row& row = grid_[row_];
    auto blank = [&](int c) { row[c] = Cell{" ", row[c].standout}; };
    for (int c = col_; c < col_ + cells; ++c) {
        // Example: with a wide character in columns 2 and 3, writing at 3 finds an empty cell and
        // blanks 2, while writing at 2 finds 3 empty and blanks that. The blanked half keeps its
        // own standout.
        if (row[c].ch.empty() && c > 0) blank(c - 1);  // the first half of a wide character
        if (c + 1 < cols_ && row[c + 1].ch.empty()) blank(c + 1);  // its second half
    }
    row[col_] = Cell{std::move(text), standout_};
    if (cells == 2) row[col_ + 1] = Cell{"", standout_};
    col_ += cells;
    // With 10 columns, a narrow character at 9 or a wide one at 8 brings col_ to 10; it is put
    // back to 9 with the wrap pending.
    if (col_ >= cols_) {
        col_ = cols_ - 1;
        wrap_pending_ = true;
    }
}

void VtScreen::print_utf8(unsigned char b) {
    utf8_bytes_ += static_cast<char>(b);
    uint32_t cp = 0;
    auto* bytes = reinterpret_cast<const unsigned char*>(utf8_bytes_.data());
    int n = static_cast<int>(utf8_bytes_.size());
    if (utf8_char(bytes, n, &cp) == n) {
        std::string text = std::move(utf8_bytes_);
        // A moved-from string has an unspecified value, so it is cleared before the next character
        // begins.
        utf8_bytes_.clear();
        put_cell(std::move(text), unicode_cells(cp));
        return;
    }
    // Still a valid beginning of a character?
    Utf8Decoder d;
    // A fresh decoder replays the bytes held so far. If each one asks for more, they stay in
    // utf8_bytes_ for the next call; any other result drops them.
    for (int i = 0; i < n; ++i)
        if (utf8_step(d, bytes[i]) != Utf8Step::More) {
            drop_utf8();
            return;
        }
}

void VtScreen::drop_utf8() {
    record_unknown(utf8_bytes_);
    utf8_bytes_.clear();
}

void VtScreen::move_to(int r, int c) {
    wrap_pending_ = false;
    row_ = std::clamp(r, 0, rows_ - 1);
    col_ = std::clamp(c, 0, cols_ - 1);
}

void VtScreen::line_feed() {
    wrap_pending_ = false;
    // Only the region's bottom row scrolls. On the last screen row below the region neither branch
    // applies and the cursor stays put.
    if (row_ == bottom_) {
        scroll_up(top_, bottom_, 1);
    } else if (row_ < rows_ - 1) {
        ++row_;
    }
}

void VtScreen::reverse_index() {
    wrap_pending_ = false;
    if (row_ == top_) {
        scroll_down(top_, bottom_, 1);
    } else if (row_ > 0) {
        --row_;
    }
}

void VtScreen::cursor_up(int n) {
    wrap_pending_ = false;
    // A cursor at or below the region top stops at that top; one above the region can go up to row
    // 0. With top_ 2, moving up 9 from row 4 ends at 2, and from row 1 at 0.
    const int limit = row_ >= top_ ? top_ : 0;
    row_ = std::max(limit, row_ - n);
}

// Blanks from (r, c) to the end of the row or of the screen. Erased cells
// lose standout, as xterm erases with the plain attribute.
void VtScreen::erase(int r, int c, bool to_end_of_screen) {
    wrap_pending_ = false;
    std::fill(grid_[r].begin() + c, grid_[r].end(), Cell{});
    if (to_end_of_screen) {
        for (int i = r + 1; i < rows_; ++i) grid_[i].assign(cols_, Cell{});
    }
}

// When column c holds the second half of a wide character, both halves
// become blank.
void VtScreen::blank_cut_wide(Row& row, int c) {
    // Column 0 and the column just past the row cut nothing, so callers may pass an end position
    // such as col_ + n unchecked.
    if (c <= 0 || c >= static_cast<int>(row.size()) || !row[c].ch.empty()) return;
    row[c - 1] = Cell{};
    row[c] = Cell{};
}

void VtScreen::insert_cells(int n) {
    wrap_pending_ = false;
    Row& row = grid_[row_];
    n = std::min(n, cols_ - col_);
    blank_cut_wide(row, col_);
    row.insert(row.begin() + col_, n, Cell{});
    // The row is still n cells too long here. If the first cell past the edge is a second half,
    // its first half sits in the last column and would be left alone by the resize.
    blank_cut_wide(row, cols_);  // a wide character pushed half past the edge
    row.resize(cols_);
}

void VtScreen::delete_cells(int n) {
    wrap_pending_ = false;
    Row& row = grid_[row_];
    n = std::min(n, cols_ - col_);
    // Both edges of the deleted range are repaired before the erase, while the column numbers
    // still fit.
    blank_cut_wide(row, col_);
    blank_cut_wide(row, col_ + n);
    row.erase(row.begin() + col_, row.begin() + col_ + n);
    row.resize(cols_);
}

void VtScreen::insert_rows(int n) {
    // Outside the region the request is ignored completely: column and pending wrap stay too.
    // Inside it, the cursor row acts as the top of the scroll, so rows above it do not move.
    if (row_ < top_ || row_ > bottom_) return;
    wrap_pending_ = false;
    col_ = 0;
    scroll_down(row_, bottom_, n);
}

void VtScreen::delete_rows(int n) {
    if (row_ < top_ || row_ > bottom_) return;
    wrap_pending_ = false;
    col_ = 0;
    scroll_up(row_, bottom_, n);
}

// 1-based inclusive; xterm ignores a region of less than two rows.
void VtScreen::set_region(int top, int bottom) {
    bottom = std::min(bottom, rows_);
    // A rejected region leaves the old one in force and does not home the cursor.
    if (top >= bottom) return;
    top_ = top - 1;
    bottom_ = bottom - 1;
    move_to(0, 0);
}

// Rows top..bottom move up n; blank rows appear at the bottom.
void VtScreen::scroll_up(int top, int bottom, int n) {
    n = std::min(n, bottom - top + 1);
    // With rows B C D and n = 1, the rotation gives C D B, and the loop then blanks the row
    // holding B. Limiting n to the region height keeps the middle iterator in range.
    std::rotate(grid_.begin() + top, grid_.begin() + top + n,
                grid_.begin() + bottom + 1);
    for (int r = bottom - n + 1; r <= bottom; ++r) grid_[r].assign(cols_, Cell{});
}

// Rows top..bottom move down n; blank rows appear at the top.
void VtScreen::scroll_down(int top, int bottom, int n) {
    n = std::min(n, bottom - top + 1);
    // The mirror case: B C D with n = 1 becomes D B C, and the top row is then blanked.
    std::rotate(grid_.begin() + top, grid_.begin() + bottom + 1 - n,
                grid_.begin() + bottom + 1);
    for (int r = top; r < top + n; ++r) grid_[r].assign(cols_, Cell{});
}

}  // namespace qe::test
