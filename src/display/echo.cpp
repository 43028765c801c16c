/*
 * Formats messages, prompts and typed replies onto the terminal's last row. Text passes from
 * format through echo_putc, which makes control bytes visible, to put_raw, which sends it to the
 * terminal or, while a capture string is set, into that string. The shared echo state carries the
 * 2-byte character state, the capture and record targets, and the question being asked. EchoAsking
 * keeps that question in place so that echo_after_resize can draw it again with the reply typed so
 * far.
 */
#include "display/echo.h"

#include <string>
#include <utility>

#include "codecs/chars.h"
#include "display/screen_state.h"
#include "display/terminal_codes.h"
#include "terminal/key_names.h"

namespace qe {

namespace {

int echo_row(const ScreenState& ss) { return ss.term.rows - 1; }

// True while a macro replays: the echo line shows nothing.
bool echo_replaying(const ScreenState& ss) {
    const bool* replaying = ss.echo.sources.replaying;
    return replaying && *replaying;
}

// The column is counted here, one per byte sent, because the edge test and rubbing out both rely
// on it. With 80 columns the last byte lands in column 77 and later ones are dropped. Captured
// text has no such limit.
void put_raw(ScreenState& ss, int c) {
    if (ss.echo.capture) {
        ss.echo.capture->push_back(static_cast<char>(c));
        return;
    }
    TermState& t = ss.term;
    if (t.cursor_col + 2 >= t.cols) return;  // the last two columns stay free
    kanji_display_putc(ss, c);
    ++t.cursor_col;
}

void put_number(ScreenState& ss, long value, int base) {
    char digits[32];
    int n = 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest long, whose
    // negation would overflow.
    unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // Digits come out lowest first and are printed backwards; -10 in base 8 stores '2', '1' and
    // shows "-12". Testing at the end lets zero still yield one digit.
    do {
        digits[n++] = static_cast<char>('0' + v % static_cast<unsigned>(base));
        v /= static_cast<unsigned>(base);
    } while (v);
    if (value < 0) echo_putc(ss, '-');
    while (n > 0) echo_putc(ss, digits[--n]);
}

void put_key(ScreenState& ss, KeyCode key) {
    char name[KEY_NAME_SIZE * 2];
    key_name(name, key);
    echo_puts(ss, name);
}

// The arguments must match the directives: %c takes a key code and shows its name, and %k takes no
// argument but lists the current keys. An unknown directive prints its own letter, so %% gives a
// percent sign, and a lone % at the end prints nothing.
void format(ScreenState& ss, const char* fmt, va_list ap) {
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            echo_putc(ss, static_cast<unsigned char>(*p));
            continue;
        }
        if (!*++p) break;
        switch (*p) {
        case 'c': put_key(ss, va_arg(ap, int)); break;
        case 'd': put_number(ss, va_arg(ap, int), 10); break;
        case 'o': put_number(ss, va_arg(ap, int), 8); break;
        case 's': echo_puts(ss, va_arg(ap, const char*)); break;
        case 'k': {
            const EchoSources& from = ss.echo.sources;
            int n = from.key_count ? *from.key_count : 0;
            for (int i = 0; i < n; ++i) {
                if (i > 0) echo_putc(ss, ' ');
                put_key(ss, from.keys[i]);
            }
            break;
        }
        case 'l':
            if (!*++p) return;
            if (*p == 'd') put_number(ss, va_arg(ap, long), 10);
            else echo_putc(ss, static_cast<unsigned char>(*p));
            break;
        default: echo_putc(ss, static_cast<unsigned char>(*p)); break;
        }
    }
}

// Formats into the echo line, recording the text as given (before control
// characters are shown) in `recorded`.
void format_recorded(ScreenState& ss, const char* fmt, va_list ap, std::string& recorded) {
    recorded.clear();
    std::string* before = ss.echo.record;
    ss.echo.record = &recorded;
    format(ss, fmt, ap);
    ss.echo.record = before;
}

void start_line(ScreenState& ss) {
    // A message may have ended after a first byte; without this reset the next one's first byte
    // would be taken as its second half.
    ss.echo.kanji_state = 0;
    term_set_colour(ss.term, COLOUR_TEXT);
    term_move(ss.term, echo_row(ss), 0);
    ss.echo.message = true;
}

}  // namespace

// Recording comes before the expansion, so recorded text can be echoed again without doubling the
// marks. Byte 0x01 is recorded as itself but shown as ^A, since 0x01 ^ 0x40 is 'A'. The second
// byte of a 2-byte character is exempt from the C1 test, which would otherwise split the
// character.
void echo_putc(ScreenState& ss, int c) {
    c &= 0xff;
    if (ss.echo.record) ss.echo.record->push_back(static_cast<char>(c));
    bool second = ss.echo.kanji_state == 1;
    ss.echo.kanji_state = second ? 2 : (chars::is_kanji(c) ? 1 : 0);
    if (chars::is_control(c)) {
        put_raw(ss, '^');
        put_raw(ss, c ^ 0x40);
    } else if (!second && is_c1_control(c)) {
        put_raw(ss, C1_MARK);
        put_raw(ss, c1_letter(c));
    } else {
        put_raw(ss, c);
    }
}

void echo_puts(ScreenState& ss, const char* s) {
    while (*s) echo_putc(ss, static_cast<unsigned char>(*s++));
}

void echo_vprint(ScreenState& ss, const char* fmt, va_list ap) {
    // This comes before the capture test, so during a replay a capture string is left as it was,
    // not cleared.
    if (echo_replaying(ss)) return;
    if (ss.echo.capture) {
        ss.echo.capture->clear();
        format(ss, fmt, ap);
        return;
    }
    start_line(ss);
    format(ss, fmt, ap);
    kanji_display_shift(ss, 0);
    term_erase_line(ss.term);
    ttflush(ss.term);
}

void echo_print(ScreenState& ss, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    echo_vprint(ss, fmt, ap);
    va_end(ap);
}

// Calls format directly, so it works during a replay too and leaves the terminal alone. Putting
// back the earlier target lets captures nest.
void echo_vcapture(ScreenState& ss, std::string& shown, const char* fmt, va_list ap) {
    shown.clear();
    std::string* before = ss.echo.capture;
    ss.echo.capture = &shown;
    format(ss, fmt, ap);
    ss.echo.capture = before;
}

// Saves the outer question before installing the new one, so questions can nest if the objects end
// in reverse order. The reply is held as a pointer, so its buffer must outlive this object.
EchoAsking::EchoAsking(ScreenState& ss, std::string question, const char* reply)
    : e_(ss.echo), asking_(e_.asking), question_(std::move(e_.question)), reply_(e_.reply) {
    e_.asking = true;
    e_.question = std::move(question);
    e_.reply = reply;
}

EchoAsking::~EchoAsking() {
    e_.asking = asking_;
    e_.question = std::move(question_);
    e_.reply = reply_;
}

// Unless a fresh line is wanted, a prompt continues after text already on the echo row. The
// joining space is sent before recording starts, so it is not in the returned question.
std::string echo_prompt(ScreenState& ss, bool fresh, const char* fmt, va_list ap) {
    if (!fresh && ss.term.cursor_row == echo_row(ss)) {
        echo_putc(ss, ' ');
    } else {
        start_line(ss);
    }
    std::string question;
    format_recorded(ss, fmt, ap, question);
    kanji_display_shift(ss, 0);
    term_erase_line(ss.term);
    return question;
}

// Columns and bytes are counted apart: ^A loses two columns but one byte, a 2-byte character two
// of each. Each backward step lowers the column by hand to match put_raw.
void echo_reply_rub_out(ScreenState& ss, char* buf, int& len) {
    if (len == 0) return;
    auto back = [&] {
        term_put(ss.term, '\b');
        term_put(ss.term, ' ');
        term_put(ss.term, '\b');
        --ss.term.cursor_col;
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

void echo_reply_add(ScreenState& ss, char* buf, int& len, int cap, int c) {
    // One byte is kept for the terminator, so a cap of 4 holds 3 bytes; a byte that does not fit
    // is neither stored nor echoed.
    if (len >= cap - 1) return;
    buf[len++] = static_cast<char>(c);
    buf[len] = '\0';
    echo_putc(ss, c);
}

namespace {

// The columns a reply's bytes take on the echo line: a control character
// two, every other byte one (a 2-byte character takes two columns).
int reply_width(const char* buf, int from, int len) {
    int w = 0;
    for (int i = from; i < len; ++i) w += chars::is_control(static_cast<unsigned char>(buf[i])) ? 2 : 1;
    return w;
}

}  // namespace

// Shows the tail of a long reply. The caller must keep was_long between calls: it forces one more
// redraw when the reply has shrunk enough to show its beginning again.
void echo_reply_fit(ScreenState& ss, const char* buf, int len, int start, bool& was_long) {
    int room = ss.term.cols - 2 - start;
    // The trimming loop needs a positive room: at zero, an empty width would still count as too
    // long and the loop would run past the reply.
    if (room <= 0) return;
    int width = reply_width(buf, 0, len);
    bool too_long = width >= room;
    if (!too_long && !was_long) return;
    was_long = too_long;
    // Whole characters off the front until the rest fits.
    int from = 0;
    // Stopping below room leaves a column for the next byte. With 80 columns and start 10, room is
    // 68 and at most 67 columns stay filled.
    while (width >= room) {
        int n = chars::is_kanji(static_cast<unsigned char>(buf[from])) && from + 1 < len ? 2 : 1;
        width -= reply_width(buf, from, from + n);
        from += n;
    }
    term_move(ss.term, echo_row(ss), start);
    for (int i = from; i < len; ++i) echo_putc(ss, static_cast<unsigned char>(buf[i]));
    kanji_display_shift(ss, 0);
    term_erase_line(ss.term);
}

void echo_after_resize(ScreenState& ss) {
    EchoState& e = ss.echo;
    if (echo_replaying(ss)) return;
    if (!e.asking) {
        echo_print(ss, "New size %d by %d", ss.term.rows, ss.term.cols);
        // Printing left the cursor on the echo row; with no question open it goes back to its
        // place in the text.
        term_move(ss.term, ss.display.cursor_row, ss.display.cursor_col);
        ttflush(ss.term);
        return;
    }
    start_line(ss);
    echo_puts(ss, e.question.c_str());
    if (e.reply) echo_puts(ss, e.reply);
    kanji_display_shift(ss, 0);
    term_erase_line(ss.term);
    ttflush(ss.term);
}

}  // namespace qe
