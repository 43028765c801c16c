#include "display/echo.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <utility>

#include "codecs/chars.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/keyboard.h"
#include "core/macro.h"
#include "terminal/key_names.h"
#include "display/terminal_codes.h"
#include "text/line.h"

namespace qe {

namespace {

int echo_row(const Editor& ed) { return ed.term.rows - 1; }

void put_raw(Editor& ed, int c) {
    if (ed.echo.capture) {
        ed.echo.capture->push_back(static_cast<char>(c));
        return;
    }
    TermState& t = ed.term;
    if (t.cursor_col + 2 >= t.cols) return;  // the last two columns stay free
    kanji_display_putc(ed, c);
    ++t.cursor_col;
}

void put_number(Editor& ed, long value, int base) {
    char digits[32];
    int n = 0;
    unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % static_cast<unsigned>(base));
        v /= static_cast<unsigned>(base);
    } while (v);
    if (value < 0) echo_putc(ed, '-');
    while (n > 0) echo_putc(ed, digits[--n]);
}

void put_key(Editor& ed, KeyCode key) {
    char name[KEY_NAME_SIZE * 2];
    key_name(name, key);
    echo_puts(ed, name);
}

void format(Editor& ed, const char* fmt, va_list ap) {
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            echo_putc(ed, static_cast<unsigned char>(*p));
            continue;
        }
        if (!*++p) break;
        switch (*p) {
        case 'c': put_key(ed, va_arg(ap, int)); break;
        case 'd': put_number(ed, va_arg(ap, int), 10); break;
        case 'o': put_number(ed, va_arg(ap, int), 8); break;
        case 's': echo_puts(ed, va_arg(ap, const char*)); break;
        case 'k':
            for (int i = 0; i < ed.core.key_count; ++i) {
                if (i > 0) echo_putc(ed, ' ');
                put_key(ed, ed.core.keys[static_cast<std::size_t>(i)]);
            }
            break;
        case 'l':
            if (!*++p) return;
            if (*p == 'd') put_number(ed, va_arg(ap, long), 10);
            else echo_putc(ed, static_cast<unsigned char>(*p));
            break;
        default: echo_putc(ed, static_cast<unsigned char>(*p)); break;
        }
    }
}

// Marks a question as being asked for as long as it lives; questions nest
// (a reply read while another waits), so the one before comes back after.
class Asking {
public:
    Asking(Editor& ed, std::string question, const char* reply)
        : e_(ed.echo), asking_(e_.asking), question_(std::move(e_.question)), reply_(e_.reply) {
        e_.asking = true;
        e_.question = std::move(question);
        e_.reply = reply;
    }
    ~Asking() {
        e_.asking = asking_;
        e_.question = std::move(question_);
        e_.reply = reply_;
    }
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

private:
    EchoState& e_;
    bool asking_;
    std::string question_;
    const char* reply_;
};

// Formats into the echo line, recording the text as given (before control
// characters are shown) in `recorded`.
void format_recorded(Editor& ed, const char* fmt, va_list ap, std::string& recorded) {
    recorded.clear();
    std::string* before = ed.echo.record;
    ed.echo.record = &recorded;
    format(ed, fmt, ap);
    ed.echo.record = before;
}

void start_line(Editor& ed) {
    ed.echo.kanji_state = 0;
    term_set_colour(ed.term, COLOUR_TEXT);
    term_move(ed.term, echo_row(ed), 0);
    ed.echo.message = true;
}

}  // namespace

void echo_putc(Editor& ed, int c) {
    c &= 0xff;
    if (ed.echo.record) ed.echo.record->push_back(static_cast<char>(c));
    bool second = ed.echo.kanji_state == 1;
    ed.echo.kanji_state = second ? 2 : (chars::is_kanji(c) ? 1 : 0);
    if (chars::is_control(c)) {
        put_raw(ed, '^');
        put_raw(ed, c ^ 0x40);
    } else if (!second && is_c1_control(c)) {
        put_raw(ed, C1_MARK);
        put_raw(ed, c1_letter(c));
    } else {
        put_raw(ed, c);
    }
}

void echo_puts(Editor& ed, const char* s) {
    while (*s) echo_putc(ed, static_cast<unsigned char>(*s++));
}

void echo_vprint(Editor& ed, const char* fmt, va_list ap) {
    if (ed.macro.replaying) return;
    if (ed.echo.capture) {
        ed.echo.capture->clear();
        format(ed, fmt, ap);
        return;
    }
    start_line(ed);
    std::string text;
    format_recorded(ed, fmt, ap, text);
    kanji_display_shift(ed, 0);
    term_erase_line(ed.term);
    ttflush(ed.term);
}

void echo_print(Editor& ed, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    echo_vprint(ed, fmt, ap);
    va_end(ap);
}

int echo_y_or_n(Editor& ed, const char* question) {
    if (ed.macro.replaying) return TRUE;
    std::string shown = std::string(question) + "? (y or n) ";
    Asking asking(ed, shown, "");
    echo_print(ed, "%s", shown.c_str());
    for (;;) {
        KeyCode k = read_key(ed);
        if (k == 'y' || k == 'Y') return TRUE;
        if (k == 'n' || k == 'N') return FALSE;
        if (k == KEY_ESC || k == ctrl('g')) return keyboard_quit(ed, arg::QUIET, 1);
        shown = "Please answer y or n.  " + std::string(question) + "? (y or n) ";
        ed.echo.question = shown;
        echo_print(ed, "%s", shown.c_str());
    }
}

int echo_yes_or_no(Editor& ed, const char* question) {
    if (ed.macro.replaying) return TRUE;
    const char* prompt = "%s? (yes or no) ";
    for (;;) {
        char reply[64];
        int s = echo_read(ed, prompt, reply, sizeof reply, question);
        if (s == ABORT) return ABORT;
        if (ed.macro.defining) macro_remove_last_text(ed);
        if (strcasecmp(reply, "yes") == 0) return TRUE;
        if (strcasecmp(reply, "no") == 0) return FALSE;
        prompt = "Please answer yes or no.  %s? (yes or no) ";
    }
}

void echo_preset_reply(Editor& ed, const char* s) {
    ed.echo.preset = s;
    ed.echo.preset_pending = true;
}

KeyCode echo_feed_key(Editor& ed) {
    ReplyFeed& f = *ed.echo.feed;
    if (!f.reading_keys) {
        if (f.next >= f.replies.size()) {
            if (f.error.empty()) {
                // The question or prompt is the message just shown.
                const std::string* asked = ed.echo.capture;
                f.error = asked && !asked->empty() ? "no reply to \"" + *asked + "\"" : "too few replies";
            }
            return ctrl('g');
        }
        if (!key_codes_of(f.replies[f.next], f.keys) || f.keys.empty()) {
            if (f.error.empty()) f.error = "not a key: \"" + f.replies[f.next] + "\"";
            ++f.next;
            return ctrl('g');
        }
        f.reading_keys = true;
        f.next_key = 0;
    }
    KeyCode k = f.keys[f.next_key++];
    if (f.next_key == f.keys.size()) {
        f.reading_keys = false;
        ++f.next;
    }
    return k;
}

namespace {

void rub_out(Editor& ed, char* buf, int& len) {
    if (len == 0) return;
    auto back = [&] {
        term_put(ed.term, '\b');
        term_put(ed.term, ' ');
        term_put(ed.term, '\b');
        --ed.term.cursor_col;
    };
    unsigned char last = static_cast<unsigned char>(buf[len - 1]);
    back();
    bool second = len >= 2 && chars::is_kanji(static_cast<unsigned char>(buf[len - 2]));
    if (chars::is_control(last) || (is_c1_control(last) && !second)) {
        back();
        --len;
    } else if (chars::is_kanji(last) && len >= 2) {
        back();
        len -= 2;
    } else {
        --len;
    }
    buf[len] = '\0';
}

void add_char(Editor& ed, char* buf, int& len, int cap, int c) {
    if (len >= cap - 1) return;
    buf[len++] = static_cast<char>(c);
    buf[len] = '\0';
    echo_putc(ed, c);
}

// The columns a reply's bytes take on the echo line: a control character
// two, every other byte one (a 2-byte character takes two columns).
int reply_width(const char* buf, int from, int len) {
    int w = 0;
    for (int i = from; i < len; ++i) w += chars::is_control(static_cast<unsigned char>(buf[i])) ? 2 : 1;
    return w;
}

// A reply longer than the echo line shows its end, where the typing is;
// `start` is the column after the prompt. Redrawn only when the reply is,
// or was, too long for the line.
void fit_reply(Editor& ed, const char* buf, int len, int start, bool& was_long) {
    int room = ed.term.cols - 2 - start;
    if (room <= 0) return;
    int width = reply_width(buf, 0, len);
    bool too_long = width >= room;
    if (!too_long && !was_long) return;
    was_long = too_long;
    // Whole characters off the front until the rest fits.
    int from = 0;
    while (width >= room) {
        int n = chars::is_kanji(static_cast<unsigned char>(buf[from])) && from + 1 < len ? 2 : 1;
        width -= reply_width(buf, from, from + n);
        from += n;
    }
    term_move(ed.term, echo_row(ed), start);
    for (int i = from; i < len; ++i) echo_putc(ed, static_cast<unsigned char>(buf[i]));
    kanji_display_shift(ed, 0);
    term_erase_line(ed.term);
}

void remove_completion(Editor& ed) {
    if (ed.echo.completion_remove) ed.echo.completion_remove(ed);
}

}  // namespace

int echo_read_vflags(Editor& ed, const char* prompt, char* buf, int cap, int flags, va_list ap) {
    EchoState& e = ed.echo;
    if (cap <= 0) return FALSE;
    buf[0] = '\0';
    if (e.preset_pending) {
        e.preset_pending = false;
        std::strncpy(buf, e.preset ? e.preset : "", static_cast<std::size_t>(cap - 1));
        buf[cap - 1] = '\0';
        return TRUE;
    }
    if (ReplyFeed* f = e.feed) {
        if (f->reading_keys) {  // a reply partly taken as keys is used up
            f->reading_keys = false;
            ++f->next;
        }
        std::string asked;
        std::string* shown = e.capture;
        e.capture = &asked;
        format(ed, prompt, ap);
        e.capture = shown;
        if (f->next >= f->replies.size()) {
            if (f->error.empty()) {
                // The same prompt again means the last reply was refused.
                if (f->next > 0 && asked == f->last_prompt)
                    f->error = "reply \"" + f->replies[f->next - 1] + "\" refused";
                else
                    f->error = "no reply to \"" + asked + "\"";
            }
            return ABORT;
        }
        f->last_prompt = asked;
        const std::string& r = f->replies[f->next++];
        std::size_t n = r.size() < static_cast<std::size_t>(cap - 1) ? r.size() : static_cast<std::size_t>(cap - 1);
        std::memcpy(buf, r.data(), n);
        buf[n] = '\0';
        return n > 0 ? TRUE : FALSE;
    }
    MacroState& m = ed.macro;
    if (m.replaying) {
        // The stored reply gives the status the typed one gave: an empty
        // reply still means "the default" to the command that asked.
        Line* lp = m.current;
        int n = 0;
        if (lp && lp != m.text) {
            n = lp->used() < cap - 1 ? lp->used() : cap - 1;
            std::memcpy(buf, lp->text, static_cast<std::size_t>(n));
            buf[n] = '\0';
            m.current = lp->fwd;
        }
        return n > 0 ? TRUE : FALSE;
    }

    if (!(flags & reply::FRESH) && ed.term.cursor_row == echo_row(ed)) {
        echo_putc(ed, ' ');
    } else {
        start_line(ed);
    }
    std::string question;
    format_recorded(ed, prompt, ap, question);
    kanji_display_shift(ed, 0);
    term_erase_line(ed.term);
    Asking asking(ed, std::move(question), buf);

    int kind = flags & reply::KINDS;
    int len = 0;
    const int start = ed.term.cursor_col;
    int shown_len = 0;
    bool was_long = false;
    for (;;) {
        if (len != shown_len) {
            fit_reply(ed, buf, len, start, was_long);
            shown_len = len;
        }
        ttflush(ed.term);
        KeyCode k = read_key(ed);
        term_erase_line(ed.term);
        switch (k) {
        case 7:
        case KEY_ESC:
            keyboard_quit(ed, arg::QUIET, 0);
            ttflush(ed.term);
            remove_completion(ed);
            return ABORT;
        case 8:
        case KEY_DEL:
            rub_out(ed, buf, len);
            continue;
        case 21:
        case 24:
            while (len > 0) rub_out(ed, buf, len);
            continue;
        case 23:
            while (len > 0 && !chars::is_word(static_cast<unsigned char>(buf[len - 1]))) rub_out(ed, buf, len);
            while (len > 0 && chars::is_word(static_cast<unsigned char>(buf[len - 1]))) rub_out(ed, buf, len);
            continue;
        case 9:
        case ' ':
            if (kind && e.complete_step) {
                len = e.complete_step(ed, buf, len, cap, k, flags);
                continue;
            }
            add_char(ed, buf, len, cap, k);
            continue;
        case 10:
        case 13:
            if ((kind & reply::COMMANDS) && e.complete_on_return &&
                !e.complete_on_return(ed, buf, &len, cap, flags)) {
                if (e.complete_step) len = e.complete_step(ed, buf, len, cap, 9, flags);
                continue;
            }
            break;
        case 14:
        case 16:
            if (e.completion_scroll) e.completion_scroll(ed, k == 14);
            continue;
        case 17:
        case 28: {
            KeyCode quoted = read_key(ed);
            if (is_function_key(quoted)) term_bell(ed.term);
            else add_char(ed, buf, len, cap, quoted & 0xff);
            continue;
        }
        case KEY_DELETE:
            rub_out(ed, buf, len);
            continue;
        case KEY_PASTE:
            // A reply is one line: the paste's first line goes into it.
            for (char c : ed.keyboard.paste) {
                if (c == '\n') break;
                add_char(ed, buf, len, cap, static_cast<unsigned char>(c));
            }
            continue;
        default:
            // No byte of another function key goes into the reply.
            if (is_function_key(k)) term_bell(ed.term);
            else add_char(ed, buf, len, cap, k & 0xff);
            continue;
        }
        break;  // accepted
    }
    remove_completion(ed);
    if (flags & reply::RETURN) {
        term_put(ed.term, '\r');
        ed.term.cursor_col = 0;
        ttflush(ed.term);
    }
    if (m.defining) macro_add_text(ed, reinterpret_cast<const unsigned char*>(buf), len);
    return len > 0 ? TRUE : FALSE;
}

void echo_after_resize(Editor& ed) {
    EchoState& e = ed.echo;
    if (ed.macro.replaying) return;
    if (!e.asking) {
        echo_print(ed, "New size %d by %d", ed.term.rows, ed.term.cols);
        term_move(ed.term, ed.display.cursor_row, ed.display.cursor_col);
        ttflush(ed.term);
        return;
    }
    start_line(ed);
    echo_puts(ed, e.question.c_str());
    if (e.reply) echo_puts(ed, e.reply);
    kanji_display_shift(ed, 0);
    term_erase_line(ed.term);
    ttflush(ed.term);
}

int echo_read_flags(Editor& ed, const char* prompt, char* buf, int cap, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    int s = echo_read_vflags(ed, prompt, buf, cap, flags, ap);
    va_end(ap);
    return s;
}

int echo_read(Editor& ed, const char* prompt, char* buf, int cap, ...) {
    va_list ap;
    va_start(ap, cap);
    int s = echo_read_vflags(ed, prompt, buf, cap, reply::FRESH | reply::RETURN, ap);
    va_end(ap);
    return s;
}

}  // namespace qe
