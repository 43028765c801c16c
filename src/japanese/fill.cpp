// fill-paragraph and the fill settings.
#include <cstring>

#include "codecs/chars.h"
#include "commands/editing.h"
#include "commands/kanji_words.h"
#include "commands/motion.h"
#include "commands/words.h"
#include "core/editor.h"
#include "core/setting_commands.h"
#include "display/echo.h"
#include "japanese/fill.h"
#include "japanese/kinsoku.h"
#include "text/line.h"

namespace qe {

namespace {

int char_width(int c) { return chars::is_control(c) ? 2 : 1; }

int insert_bytes(Editor& ed, const unsigned char* bytes, int n) {
    for (int i = 0; i < n; ++i)
        if (linsert(ed, 1, bytes[i]) != TRUE) return FALSE;
    return TRUE;
}

// What stood between the last word placed and the one before it.
enum class Sep { None, Space, Tab, LineEnd };

// One character read at the dot.
struct Char {
    int b1 = 0;  // first byte of a 2-byte character, else 0
    int b2 = ' ';
    bool line_end = false;  // the end of the line, read as a space
    bool lone = false;      // a first byte whose second is not on the line
    bool two() const { return b1 != 0; }
    bool blank() const { return line_end || (!two() && is_blank(b2)); }
};

// Fills one paragraph in place. The text before the dot is filled; the text
// at and after it is still to be read. Each character read is deleted and
// gathered into the word, and each word is inserted back at the dot, after
// a separator or on a new line.
class Filler {
public:
    Filler(Editor& ed, Line* end_line)
        : ed_(ed), wp_(ed.cw()), f_(ed.fill), k_(ed.kinsoku), end_line_(end_line),
          column_(current_column(ed) - 1), line_start_(column_) {}

    int run() {
        while (!end_) {
            int s = step();
            if (s != TRUE) return s;
        }
        return TRUE;
    }

private:
    Char read() {
        const Line* lp = wp_->dot_line;
        int d = wp_->dot_offset;
        Char c;
        if (d >= lp->used()) {
            c.line_end = true;
            if (lp->fwd == end_line_ || lp->fwd == ed_.cb()->header) end_ = true;
        } else if (chars::is_kanji(lp->text[d]) && d + 1 < lp->used()) {
            c.b1 = lp->text[d];
            c.b2 = lp->text[d + 1];
        } else {
            // A first byte at the line end stays a byte of its own: it is
            // kept, and the line end after it is deleted as any other.
            c.b2 = lp->text[d];
            c.lone = chars::is_kanji(c.b2);
        }
        return c;
    }

    bool fits(const Char& c) const { return len_ <= (c.two() ? 253 : 254); }

    // Whether the word ends before c (c is then read again for the next
    // word); otherwise c's kinsoku properties join the word.
    bool ends_before(const Char& c) {
        if (!c.blank() && !fits(c)) {
            echo_print(ed_, "Word too long!");
            return true;
        }
        bool bol = kinsoku_is_bol_char(k_, c.b1, c.b2);
        if (c.two()) {
            if (len_ > 0 && !after_eol_ && !bol) return true;
            if (bol) hang_ += 2;
            if (len_ == 0) kanji_start_ = true;
            has_kanji_ = true;
        } else {
            if (len_ > 0 && last_two_byte_ && !after_eol_ && !bol && !c.blank()) return true;
            if (has_kanji_ && bol) hang_ += 1;
        }
        after_eol_ = kinsoku_is_eol_char(k_, c.b1, c.b2);
        return false;
    }

    int step() {
        Char c = read();
        bool breaks = ends_before(c);
        // The line end before the end line stays: the paragraph ends there,
        // and the dot with it.
        if (!breaks && !end_) {
            // A failed deletion (a join making too long a line) still
            // places the word gathered so far, then ends the filling.
            if (ldelete(ed_, c.two() ? 2 : 1, 0) != TRUE) {
                if (len_ > 0) place(c, false);
                return FALSE;
            }
            // The next line's prefix goes; new lines get it back when placed.
            if (c.line_end && f_.prefix_length > 0 && ldelete(ed_, f_.prefix_length, 0) != TRUE) return FALSE;
        }
        if (breaks || c.blank()) return len_ > 0 ? place(c, breaks) : TRUE;
        add(c);
        return TRUE;
    }

    void add(const Char& c) {
        if (c.two()) {
            word_[len_++] = static_cast<unsigned char>(c.b1);
            word_[len_++] = static_cast<unsigned char>(c.b2);
            width_ += 2;
        } else {
            word_[len_++] = static_cast<unsigned char>(c.b2);
            width_ += char_width(c.b2);
        }
        last_two_byte_ = c.two();
        word_lone_ = c.lone;
    }

    bool blank_or_end_at_dot() const {
        const Line* lp = wp_->dot_line;
        int d = wp_->dot_offset;
        return d >= lp->used() || is_blank(lp->text[d]);
    }

    // Whether a word of the paragraph follows the dot.
    bool more_follows() const {
        const Line* lp = wp_->dot_line;
        int d = wp_->dot_offset;
        while (d < lp->used() && is_blank(lp->text[d])) ++d;
        return d < lp->used() || (lp->fwd != end_line_ && lp->fwd != ed_.cb()->header);
    }

    int place(const Char& c, bool breaks) {
        // Japanese text joined across lines gets no space; a first byte
        // left alone always gets one, so that it never pairs with the next.
        bool sep = !first_word_ && (last_ == Sep::Space || last_ == Sep::Tab || lone_end_ ||
                                    (last_ == Sep::LineEnd && !kanji_end_ && !kanji_start_));
        int new_column = column_ + (sep ? 1 : 0) + width_ - hang_;
        // A sentence end keeps two spaces after it. The second does not count
        // for this word's fit (a break drops it) but does for the next.
        // The paragraph's last word gets none: no line ends in a space.
        bool sentence_space = chars::has(word_[len_ - 1], chars::SENTENCE_END) && !end_ &&
                              (c.line_end || blank_or_end_at_dot()) && len_ <= 254 && more_follows();
        if (sentence_space) word_[len_++] = ' ';
        // A word too long for the fill column stays on a line that has
        // nothing before it yet, so no empty or prefix-only line is made.
        if (new_column <= f_.fill_column || column_ <= line_start_) {
            if (sep) {
                if (linsert(ed_, 1, ' ') != TRUE) return FALSE;
                ++column_;
            }
        } else {
            Line* lp = wp_->dot_line;
            if (wp_->dot_offset > 0 && lp->text[wp_->dot_offset - 1] == ' ') {
                --wp_->dot_offset;
                if (ldelete(ed_, 1, 0) != TRUE) return FALSE;
            }
            if (split_line(ed_) != TRUE) return FALSE;
            if (insert_fill_prefix(ed_) != TRUE) return FALSE;
            column_ = line_start_ = f_.prefix_column;
        }
        if (insert_bytes(ed_, word_, len_) != TRUE) return FALSE;
        column_ += width_ + (sentence_space ? 1 : 0);
        first_word_ = false;
        last_ = breaks ? Sep::None : c.line_end ? Sep::LineEnd : c.b2 == '\t' ? Sep::Tab : Sep::Space;
        kanji_end_ = last_two_byte_;
        lone_end_ = word_lone_;
        len_ = width_ = hang_ = 0;
        has_kanji_ = kanji_start_ = last_two_byte_ = word_lone_ = false;
        return TRUE;
    }

    Editor& ed_;
    Window* wp_;
    const FillState& f_;
    const KinsokuState& k_;
    Line* end_line_;  // the line after the paragraph
    int column_;      // display column of the dot
    int line_start_;  // the column where the text of the dot line begins

    unsigned char word_[256];
    int len_ = 0;
    int width_ = 0;
    int hang_ = 0;  // width of beginning-of-line characters, which may pass the fill column
    bool first_word_ = true;
    bool has_kanji_ = false;
    bool kanji_start_ = false;    // the word begins with a 2-byte character
    bool last_two_byte_ = false;  // the word ends with one
    bool word_lone_ = false;      // the word ends with a first byte alone
    bool kanji_end_ = false;      // the word placed last ended with a 2-byte character
    bool lone_end_ = false;       // ... or with a first byte alone
    bool after_eol_ = false;      // the last character read may not end a line
    bool end_ = false;
    Sep last_ = Sep::None;
};

}  // namespace

namespace {

constexpr int FILL_PIECE = 256;  // the length a long line is cut to before filling

// Whether a space at p may become a line end without changing the filling:
// plain letters around it (a line end between 2-byte characters joins them
// with no space) and no sentence end before it (it keeps two spaces after a
// line end, one after a single space).
bool plain_break(const Line* lp, int p) {
    auto plain = [](unsigned char b) { return b > ' ' && b < 0x7f; };
    return lp->text[p] == ' ' && plain(lp->text[p - 1]) && plain(lp->text[p + 1]) &&
           !chars::has(lp->text[p - 1], chars::SENTENCE_END);
}

// Cuts the part of the dot line after the dot into pieces of about
// FILL_PIECE bytes at single spaces, from the end, so that the filling,
// which deletes what it reads at the dot, moves only a piece's rest each
// time, not the rest of a long line. The dot stays where it is.
int cut_long_line(Editor& ed) {
    Window* wp = ed.cw();
    Line* lp = wp->dot_line;
    int start = wp->dot_offset;
    int end = lp->used();
    if (end - start <= 2 * FILL_PIECE || ed.fill.prefix_length > 0) return TRUE;
    int s = TRUE;
    for (int p = end - FILL_PIECE; p > start + FILL_PIECE && s == TRUE; p -= FILL_PIECE) {
        while (p > start + 1 && !plain_break(lp, p)) --p;
        if (p <= start + 1) break;
        wp->dot_offset = p;
        s = ldelete(ed, 1, 0);
        if (s == TRUE) s = split_line(ed);
        wp->dot_line = lp;  // the split leaves lp the first part
    }
    wp->dot_line = lp;
    wp->dot_offset = start;
    return s;
}

}  // namespace

int insert_fill_prefix(Editor& ed) {
    return insert_bytes(ed, reinterpret_cast<const unsigned char*>(ed.fill.prefix), ed.fill.prefix_length);
}

namespace {

bool has_word_char(const Line* lp) {
    for (int i = 0; i < lp->used(); ++i) {
        int c = lp->text[i];
        if (!chars::is_kanji(c) || i + 1 == lp->used()) {
            if (chars::is_word(c)) return true;
        } else if (kanji_is_word_char(c, lp->text[++i])) {
            return true;
        }
    }
    return false;
}

// Whether the dot stands in a block of lines that could be a paragraph
// but holds no word character (a rule of dashes): there is nothing to fill,
// and the paragraph after it is not the dot's.
bool in_wordless_block(Editor& ed) {
    const FillState& f = ed.fill;
    Line* header = ed.cb()->header;
    Line* dot = ed.cw()->dot_line;
    if (dot == header || dot->used() <= f.prefix_length) return false;
    Line* top = dot;
    while (top->back != header && top->back->used() > f.prefix_length && continues_paragraph(f, top)) top = top->back;
    Line* bottom = dot->fwd;
    while (bottom != header && continues_paragraph(f, bottom)) bottom = bottom->fwd;
    for (const Line* lp = top; lp != bottom; lp = lp->fwd)
        if (has_word_char(lp)) return false;
    return true;
}

}  // namespace

int fill_paragraph(Editor& ed, int, int) {
    if (refuse_read_only(ed)) return TRUE;
    if (in_wordless_block(ed)) return TRUE;
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    forward_paragraph(ed, arg::QUIET, 1);
    backward_paragraph(ed, arg::QUIET, 1);
    while (!in_word(ed))
        if (forward_char(ed, arg::QUIET, 1) != TRUE) return TRUE;  // no paragraph to fill
    // The filling starts with the word that holds that character ("(word"
    // stays whole); what stands before it on the line stays as it is.
    const Line* first = wp->dot_line;
    int start = continues_paragraph(ed.fill, first) ? ed.fill.prefix_length : 0;
    while (wp->dot_offset > start && !is_blank(first->text[wp->dot_offset - 1])) backward_char(ed, arg::QUIET, 1);
    // The paragraph ends at the first line from its start that does not go
    // on with it, or at the end of the buffer.
    Line* end = wp->dot_line->fwd;
    while (end != header && continues_paragraph(ed.fill, end)) end = end->fwd;
    if (cut_long_line(ed) != TRUE) return FALSE;
    return Filler(ed, end).run();
}

namespace {

enum class FillKind {
    Column,  // the argument, or the dot's display column
    Prefix,  // the text before the dot, while the dot stands at most at the limit
};

// One fill setting: its set- command, the field it sets and how.
struct FillSetting {
    const char* command;
    int FillState::*field;
    FillKind kind;
    int limit = 0;  // the highest column (counted from 1) a prefix may end at
};

constexpr FillSetting kSettings[] = {
    {"set-fill-column", &FillState::fill_column, FillKind::Column},
    {"set-fill-prefix", &FillState::prefix_column, FillKind::Prefix, 40},
};

int set_column(Editor& ed, const FillSetting& s, int flags, int count) {
    int& column = ed.fill.*s.field;
    column = (flags & arg::ANY) ? count : current_column(ed) - 1;
    echo_print(ed, "Fill column set to %d", column);
    return TRUE;
}

int set_prefix(Editor& ed, const FillSetting& s) {
    FillState& f = ed.fill;
    int c = current_column(ed) - 1;
    if (c == 0) {
        f.prefix_length = f.*s.field = 0;
        f.prefix[0] = '\0';
        echo_print(ed, "fill-prefix cancelled");
        return TRUE;
    }
    if (c + 1 > s.limit) {
        echo_print(ed, "fill-prefix is too long; unchanged (\"%s\")", f.prefix);
        return TRUE;
    }
    const Line* lp = ed.cw()->dot_line;
    int n = 0;
    for (ColumnWalk w; n < lp->used() && w.col < c; ++n) w.step(lp->text[n]);
    std::memcpy(f.prefix, lp->text, static_cast<std::size_t>(n));
    f.prefix[n] = '\0';
    f.prefix_length = n;
    f.*s.field = c;
    echo_print(ed, "fill-prefix: \"%s\"", f.prefix);
    return TRUE;
}

int set_fill_setting(Editor& ed, const FillSetting& s, int flags, int count) {
    return s.kind == FillKind::Column ? set_column(ed, s, flags, count) : set_prefix(ed, s);
}

constexpr auto kCommands = setting_commands<kSettings, set_fill_setting, &FillSetting::command>();

}  // namespace

std::span<const CommandRow> fill_setting_commands() { return kCommands; }

}  // namespace qe
