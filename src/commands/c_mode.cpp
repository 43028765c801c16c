#include "commands/c_mode.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "commands/editing.h"
#include "codecs/chars.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/reply.h"
#include "core/setting_commands.h"
#include "core/window_layout.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

int c_column_of(const Line* lp, int offset) {
    int col = 0;
    for (int i = 0; i < offset; ++i) col = lp->text[i] == '\t' ? (col | 7) + 1 : col + 1;
    return col;
}

namespace {

bool is_quote(int c) { return c == '"' || c == '\''; }

int first_nonblank(const Line* lp) {
    int i = 0;
    while (i < lp->used() && is_blank(lp->text[i])) ++i;
    return i;
}

int backslashes_before(const Line* lp, int p) {
    int n = 0;
    while (p - n > 0 && lp->text[p - n - 1] == '\\') ++n;
    return n;
}

// Whether byte `want` occurs on the line from `from` on outside a quoted
// literal; a quote closes its literal unless an odd number of backslashes
// stands directly before it.
bool occurs_outside_literals(const Line* lp, int from, int want) {
    int quote = 0;
    for (int i = from; i < lp->used(); ++i) {
        int c = lp->text[i];
        if (quote) {
            if (c == quote && backslashes_before(lp, i) % 2 == 0) quote = 0;
        } else if (is_quote(c)) {
            quote = c;
        } else if (c == want) {
            return true;
        }
    }
    return false;
}

constexpr char kBrackets[] = "()[]{}";

int opening_of(int close) {
    for (const char* p = kBrackets; *p; p += 2)
        if (p[1] == close) return static_cast<unsigned char>(p[0]);
    return 0;
}

bool is_opening(int c) { return c == '(' || c == '[' || c == '{'; }

// The scan from the dot line back to the bracket that encloses it. It reads
// every earlier line from its end to its start, skipping comments, quoted
// literals and complete bracket groups, and counts the unterminated lines
// just above the dot line.
class BackwardScan {
public:
    BackwardScan(Editor& ed, long offset_sum) : ed_(ed), sum_(offset_sum) {}

    // The column, or -1 without an enclosing bracket.
    int run() {
        const Line* header = ed_.cb()->header;
        const Line* lp = ed_.cw()->dot_line;
        int p = 0;  // the dot line's own text is not scanned
        for (;;) {
            while (p > 0) {
                --p;
                switch (step(lp, p)) {
                case Step::Next:
                    break;
                case Step::Enclosed:
                    return from_bracket(lp, p);
                case Step::InComment:
                    return c_column_of(lp, p);
                }
            }
            line_start();
            lp = lp->back;
            if (lp == header) return -1;
            p = lp->used();
        }
    }

private:
    enum class Step { Next, Enclosed, InComment };

    // Byte p of lp; a comment delimiter moves p over its first byte.
    Step step(const Line* lp, int& p) {
        int c = lp->text[p];
        int before = p > 0 ? lp->text[p - 1] : 0;
        if (is_blank(c)) return Step::Next;
        if (c == '*' && before == '/') {
            if (!comment_) return Step::InComment;  // an opening with no end below it
            comment_ = false;
            --p;
            return Step::Next;
        }
        if (comment_) return Step::Next;
        if (c == '/' && before == '*') {
            comment_ = true;
            --p;
            return Step::Next;
        }
        blank_ = false;
        if (quote_) {
            // Read backward, the quote that opened the literal is its first;
            // one with an odd run of backslashes before it is escaped.
            if (c == quote_ && backslashes_before(lp, p) % 2 == 0) quote_ = 0;
            return Step::Next;
        }
        if (is_quote(c)) {
            quote_ = c;
            return Step::Next;
        }
        if (skip_open_) {
            if (skip_open_ == '{') terminated_ = true;
            if (c == skip_open_) {
                if (--depth_ == 0) skip_open_ = 0;
            } else if (c == skip_close_) {
                ++depth_;
            }
            return Step::Next;
        }
        if (c == ':' || c == ';') {
            terminated_ = true;
        } else if (int open = opening_of(c)) {
            skip_open_ = open;
            skip_close_ = c;
            depth_ = 1;
            if (c == '}') terminated_ = true;
        } else if (is_opening(c)) {
            return Step::Enclosed;
        }
        return Step::Next;
    }

    // Each unterminated line directly above the dot line adds the
    // continued-statement offset; the first terminated one ends the count.
    void line_start() {
        if (continuation_ && !blank_) {
            if (terminated_) continuation_ = false;
            else sum_ += ed_.cmode.continued_statement_offset;
        }
        blank_ = true;
        terminated_ = false;
    }

    int from_bracket(const Line* lp, int p) {
        if (lp->text[p] != '{') return c_column_of(lp, p) + 1;  // align after ( or [
        const CModeState& s = ed_.cmode;
        int first = first_nonblank(lp);
        if (first < p) sum_ += s.brace_imaginary_offset;
        long column = c_column_of(lp, first) + sum_;
        const Line* dot = ed_.cw()->dot_line;
        if (!occurs_outside_literals(dot, first_nonblank(dot), '}')) column += s.indent_level;
        // Settings of any size give a column no line could hold, never an overflow.
        return static_cast<int>(std::clamp(column, 0L, static_cast<long>(INT_MAX)));
    }

    Editor& ed_;
    long sum_;
    int quote_ = 0;
    bool comment_ = false;
    int skip_open_ = 0;
    int skip_close_ = 0;
    int depth_ = 0;
    bool blank_ = true;
    bool terminated_ = false;
    bool continuation_ = true;
};

}  // namespace

int c_indentation(Editor& ed) {
    const Line* dot = ed.cw()->dot_line;
    int first = first_nonblank(dot);
    if (first < dot->used() && dot->text[first] == '#') return 0;
    // Labels, case and default, and also a conditional operator.
    long sum = occurs_outside_literals(dot, first, ':') ? ed.cmode.label_offset : 0;
    return BackwardScan(ed, sum).run();
}

namespace {

// Replaces the dot line's leading blanks by tabs and spaces up to column
// col; the dot keeps its place in the text, or goes to the first non-blank
// when it was inside the old indentation.
int reindent(Editor& ed, int col) {
    Window* wp = ed.cw();
    int n = first_nonblank(wp->dot_line);
    int k = std::max(0, wp->dot_offset - n);
    // An indentation the line cannot hold leaves the old one in place.
    if (static_cast<long>(wp->dot_line->used()) - n + col / 8 + col % 8 > ed.line_store.line_max) {
        echo_print(ed, "Line too long");
        return FALSE;
    }
    wp->dot_offset = 0;
    if (ldelete(ed, n, 0) != TRUE) return FALSE;
    if (insert_indentation(ed, col) != TRUE) return FALSE;
    wp->dot_offset = static_cast<int>(k + col / 8 + col % 8);
    return TRUE;
}

bool text_before_dot(const Editor& ed) {
    const Window* wp = ed.cw();
    return first_nonblank(wp->dot_line) < wp->dot_offset;
}

}  // namespace

int c_indent_command(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (!(flags & (arg::ANY | arg::QUIET)) && !ed.cmode.tab_always_indent && text_before_dot(ed))
        return self_insert_command(ed, arg::QUIET, count);
    return reindent(ed, std::max(0, c_indentation(ed)));
}

int electric_c_terminator(Editor& ed, int flags, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (self_insert_command(ed, flags | arg::QUIET, count) != TRUE) return FALSE;
    return c_indent_command(ed, arg::QUIET, count);
}

int electric_c_brace(Editor& ed, int flags, int count) {
    if (count < 0) return FALSE;
    return electric_c_terminator(ed, flags, count);
}

int electric_c_semi(Editor& ed, int flags, int count) {
    if (!ed.cmode.auto_newline) return self_insert_command(ed, flags | arg::QUIET, count);
    return electric_c_terminator(ed, flags | arg::QUIET, count);
}

int c_newline_and_indent(Editor& ed, int, int count) {
    if (refuse_read_only(ed)) return TRUE;
    if (count < 0) return FALSE;
    // The blanks before the dot go to the new line, where the indentation replaces them.
    Window* wp = ed.cw();
    while (wp->dot_offset > 0 && is_blank(wp->dot_line->text[wp->dot_offset - 1])) --wp->dot_offset;
    if (newline(ed, arg::QUIET, count) != TRUE) return FALSE;
    return c_indent_command(ed, arg::QUIET, 1);
}

namespace {

enum class CKind {
    Number,  // the argument, or the leading integer of a reply of at most 5 characters
    Switch,  // the argument itself, or on for a number above 0 or a word starting with t
};

// One setting: its set- command (the variable is named without "set-"),
// the field it sets, how a reply is read, and the name the prompt shows
// where that is not the variable's.
struct CSetting {
    const char* command;
    int CModeState::*field;
    CKind kind;
    const char* prompt = nullptr;

    const char* name() const { return set_variable(command); }
    const char* prompt_name() const { return prompt ? prompt : name(); }
};

// In the order of the listing.
constexpr CSetting kSettings[] = {
    {"set-c-indent-level", &CModeState::indent_level, CKind::Number},
    {"set-c-brace-imaginary-offset", &CModeState::brace_imaginary_offset, CKind::Number, "c-brace_imaginary-offset"},
    {"set-c-brace-offset", &CModeState::brace_offset, CKind::Number},
    {"set-c-argdecl-indent", &CModeState::argdecl_indent, CKind::Number},
    {"set-c-label-offset", &CModeState::label_offset, CKind::Number},
    {"set-c-continued-statement-offset", &CModeState::continued_statement_offset, CKind::Number},
    {"set-c-continued-brace-offset", &CModeState::continued_brace_offset, CKind::Number},
    {"set-c-auto-newline", &CModeState::auto_newline, CKind::Switch},
    {"set-c-tab-always-indent", &CModeState::tab_always_indent, CKind::Switch},
};

int switch_value(const char* reply) {
    if (chars::is_digit(reply[0]) || reply[0] == '-') return std::strtol(reply, nullptr, 10) > 0;
    return reply[0] == 't' || reply[0] == 'T';
}

int set_c_setting(Editor& ed, const CSetting& s, int flags, int count) {
    int& setting = ed.cmode.*s.field;
    if (flags & arg::ANY) {
        setting = count;
        return TRUE;
    }
    char reply[80];
    int size = s.kind == CKind::Number ? 6 : static_cast<int>(sizeof reply);
    int r = echo_read(ed, "%s : ", reply, size, s.prompt_name());
    if (r != TRUE) return r;
    setting = s.kind == CKind::Number ? static_cast<int>(std::strtol(reply, nullptr, 10)) : switch_value(reply);
    return TRUE;
}

constexpr auto kCommands = setting_commands<kSettings, set_c_setting, &CSetting::command>();

}  // namespace

std::span<const CommandRow> c_mode_setting_commands() { return kCommands; }

int list_c_mode_variables(Editor& ed, int, int) {
    Buffer* bp = listing_buffer(ed, "*C Mode Variables*");
    if (!bp) return FALSE;
    bool ok = buffer_append_line(ed, bp, "* List of variables controlling indentation style *") == TRUE;
    for (const CSetting& s : kSettings) {
        int v = ed.cmode.*s.field;
        char line[96];
        if (s.kind == CKind::Number) std::snprintf(line, sizeof line, "\t%s : %d", s.name(), v);
        else std::snprintf(line, sizeof line, "\t%s : %s", s.name(), v ? "T" : "NIL");
        ok = ok && buffer_append_line(ed, bp, line) == TRUE;
    }
    if (!ok) return FALSE;
    return show_listing(ed, bp);
}

}  // namespace qe
