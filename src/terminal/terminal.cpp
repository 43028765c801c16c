#include "terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>


namespace qe {

namespace {

// Set by the signal handlers; the key reader acts on them. A signal handler
// can only reach process-wide state, so these flags live outside TermState.
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t ending_signal = 0;  // SIGHUP or SIGTERM not yet acted on
volatile std::sig_atomic_t ending_now = 0;     // the emergency save has begun

void on_window_change(int) { resize_pending = 1; }

// A write to a terminal that went away then fails (and the changed buffers
// are saved) instead of the signal ending the process. A handler, not
// SIG_IGN, so that the programs of a subshell get the default back.
void on_broken_pipe(int) {}

// Closing a terminal window often sends a hangup twice (the kernel, then
// the shell); once the emergency save has begun, further ones are ignored.
void on_ending_signal(int sig) {
    if (!ending_now) ending_signal = sig;
}

// The signals that would end or stop the process while the emergency save
// writes the changed buffers: from then on only SIGKILL can stop it.
constexpr int SAVE_IGNORES[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ};

void put_sink(void* context, int c) { term_put(*static_cast<TermState*>(context), c); }
void count_sink(void* context, int) { ++*static_cast<int*>(context); }

void send(TermState& t, const char* cap) {
    if (cap) termcap_put(cap, 1, put_sink, &t);
}

void send_goto(TermState& t, const char* cap, int column, int row) {
    send(t, termcap_goto(t.termcap, cap, column, row));
}

bool present(const char* cap) { return cap && *cap; }

// The rows that erasing the page and the whole-screen region cover: the
// description's li, or the measured rows where li is absent or understated.
int full_rows(const TermState& t) { return t.li > t.rows ? t.li : t.rows; }

// Writes the queued bytes once, ignoring errors: used when the terminal may
// already be gone.
void write_queued(TermState& t) {
    if (t.out_count > 0 && write(t.out_fd, t.out, static_cast<std::size_t>(t.out_count)) < 0) {
        // Nothing more can be done for a terminal that is gone.
    }
    t.out_count = 0;
}

// ti (the alternate screen), ks (the keypad keys as the description names
// them) and bracketed paste, each once until the screen is left.
void enter_screen(TermState& t) {
    if (!t.set_up || t.screen_entered) return;
    for (const char* cap : {t.ti, t.ks, t.paste_on})
        if (present(cap)) send(t, cap);
    t.screen_entered = true;
}

void leave_screen(TermState& t) {
    if (!t.screen_entered) return;
    for (const char* cap : {t.paste_off, t.ke, t.te})
        if (present(cap)) send(t, cap);
    t.screen_entered = false;
}

// Terminals known to offer bracketed paste when their description does not
// say so (termcap has no standard name for it).
bool pastes_bracketed(const char* term) {
    for (const char* family : {"xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot", "vte", "gnome",
                               "konsole", "putty", "wezterm", "mintty", "iterm"}) {
        if (std::strncmp(term, family, std::strlen(family)) == 0) return true;
    }
    return false;
}

void read_key_caps(TermState& t, const char* term) {
    char* area = t.key_area;
    auto get = [&](const char* cap) { return termcap_string(t.termcap, cap, &area, t.key_area + sizeof t.key_area); };
    const std::pair<const char*, KeyCode> keys[] = {
        {"ku", KEY_UP},   {"kd", KEY_DOWN},  {"kl", KEY_LEFT}, {"kr", KEY_RIGHT}, {"kh", KEY_HOME},
        {"@7", KEY_END},  {"kP", KEY_PRIOR}, {"kN", KEY_NEXT}, {"kD", KEY_DELETE}, {"kI", KEY_INSERT},
    };
    t.decoder.described.clear();
    for (const auto& [cap, key] : keys) key_decoder_describe(t.decoder, get(cap), key);
    t.ks = get("ks");
    t.ke = get("ke");
    t.paste_on = get("BE");
    t.paste_off = get("BD");
    if (!present(t.paste_on) && pastes_bracketed(term)) {
        t.paste_on = "\x1b[?2004h";
        t.paste_off = "\x1b[?2004l";
    }
}

}  // namespace

void term_restore(TermState& t) {
    if (!t.discard) write_queued(t);
    t.discard = false;
    t.out_count = 0;
    // Before its description is read a terminal has no screen to leave (and
    // no cursor motion to send).
    if (t.set_up) {
        term_set_colour(t, COLOUR_TEXT);
        term_reset_region(t);
        term_move(t, t.rows - 1, 0);
        term_erase_line(t);
        term_finish(t);
        write_queued(t);
    }
    if (t.raw) tcsetattr(t.in_fd, TCSADRAIN, &t.saved_mode);
    t.raw = false;
}

void term_lose(TermState& t) {
    ending_now = 1;
    t.discard = true;
    // A scripted terminal is a test's: its process keeps its signals.
    if (t.scripted) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = SIG_IGN;
    for (int sig : SAVE_IGNORES) sigaction(sig, &sa, nullptr);
}

void panic(TermState& t, const char* message) {
    // Taken off first: a failure inside the save cannot come back here.
    std::function<void()> save = std::move(t.emergency_save);
    t.emergency_save = nullptr;
    if (save) save();
    panic(message);
}

void term_exit_lost(TermState& t, const char* why) {
    if (t.lost) t.lost(why);
    // Nothing above took over: leave as the editor does with no buffer to save.
    term_lose(t);
    term_restore(t);
    std::exit(1);
}

void panic(const char* message) {
    std::fprintf(stderr, "panic: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

bool term_take_resize() {
    if (!resize_pending) return false;
    resize_pending = 0;
    return true;
}

void term_install_signal_handlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a blocked key read returns so the signal is seen
    sa.sa_handler = on_window_change;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = on_ending_signal;
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sa.sa_handler = on_broken_pipe;
    sigaction(SIGPIPE, &sa, nullptr);
}

int term_take_ending_signal() {
    int sig = ending_signal;
    ending_signal = 0;
    return sig;
}

int term_cost(const char* s) {
    int n = 0;
    if (s) termcap_put(s, 1, count_sink, &n);
    return n;
}

int term_move_cost(TermState& t, int row, int col) {
    return term_cost(termcap_goto(t.termcap, t.cm, col, row));
}

namespace {

// n characters by the parameterised string or by the single one sent n
// times, whichever is shorter.
bool by_many(TermState& t, const char* many, const char* one, int n) {
    return many && (!one || term_cost(termcap_goto(t.termcap, many, 0, n)) < n * term_cost(one));
}

int chars_cost(TermState& t, const char* many, const char* one, int n) {
    if (by_many(t, many, one, n)) return term_cost(termcap_goto(t.termcap, many, 0, n));
    if (one) return n * term_cost(one);
    return NO_CAP_COST;
}

void send_chars(TermState& t, const char* many, const char* one, int n) {
    if (by_many(t, many, one, n)) {
        send_goto(t, many, 0, n);
        return;
    }
    for (int i = 0; i < n; ++i) send(t, one);
}

}  // namespace

int term_insert_chars_cost(TermState& t, int n) { return chars_cost(t, t.IC, t.ic, n); }
int term_delete_chars_cost(TermState& t, int n) { return chars_cost(t, t.DC, t.dc, n); }
void term_insert_chars(TermState& t, int n) { send_chars(t, t.IC, t.ic, n); }
void term_delete_chars(TermState& t, int n) { send_chars(t, t.DC, t.dc, n); }

void term_refuse(TermState& t, const char* message) {
    if (t.raw) tcsetattr(t.in_fd, TCSADRAIN, &t.saved_mode);
    t.raw = false;
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

void term_open(TermState& t) {
    const char* name = std::getenv("TERM");
    if (!name) {
        std::printf("Environment variable TERM not defined!\n");
        std::exit(1);
    }
    if (termcap_entry(t.termcap, t.open_entry, name) != 1) {
        std::printf("Unknown terminal type %s!\n", name);
        std::exit(1);
    }
    if (!t.scripted && !isatty(t.in_fd)) term_refuse(t, "qe: standard input is not a terminal");
    term_resume(t);
    term_install_signal_handlers();
}

void term_resume(TermState& t) {
    if (!t.scripted) {
        if (tcgetattr(t.in_fd, &t.saved_mode) != 0) panic(t, "aborting due to terminal initialize failure");
        termios raw = t.saved_mode;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(t.in_fd, TCSADRAIN, &raw) != 0) panic(t, "aborting due to terminal initialize failure");
        t.raw = true;
    }
    term_measure(t);
    enter_screen(t);
}

void term_close(TermState& t) {
    leave_screen(t);
    ttflush(t);
    if (t.raw) {
        tcsetattr(t.in_fd, TCSADRAIN, &t.saved_mode);
        t.raw = false;
    }
}

void term_finish(TermState& t) { leave_screen(t); }

void term_measure(TermState& t) {
    int rows = 0, cols = 0;
    if (t.scripted) {
        rows = t.scripted_rows;
        cols = t.scripted_cols;
    } else {
        winsize ws{};
        if (ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0) {
            rows = ws.ws_row;
            cols = ws.ws_col;
        }
    }
    if (rows <= 0 || cols <= 0) {
        rows = termcap_number(t.termcap, "li");
        cols = termcap_number(t.termcap, "co");
        if (rows <= 0 || cols <= 0) {
            rows = 24;
            cols = 80;
        }
    }
    t.rows = std::min(rows, MAX_ROWS);
    t.cols = std::min(cols, MAX_COLS);
}

void term_resize(TermState& t) {
    term_measure(t);
    // A narrower or lower terminal is drawn as if it had the smallest size
    // the layout works with.
    if (t.rows < MIN_ROWS) t.rows = MIN_ROWS;
    if (t.cols < MIN_COLS) t.cols = MIN_COLS;
}

void term_setup(TermState& t) {
    const char* name = std::getenv("TERM");
    if (!name) term_refuse(t, "Could not determine terminal type");
    if (termcap_entry(t.termcap, t.entry, name) != 1) {
        std::string message = std::string("Unknown terminal type ") + name;
        term_refuse(t, message.c_str());
    }
    char* area = t.area;
    auto get = [&](const char* cap) { return termcap_string(t.termcap, cap, &area, t.area + sizeof t.area); };
    t.li = std::min(termcap_number(t.termcap, "li"), MAX_ROWS);
    t.cd = get("cd");
    t.cm = get("cm");
    t.ce = get("ce");
    t.up = get("up");
    t.al = get("al");
    t.dl = get("dl");
    t.AL = get("AL");
    t.DL = get("DL");
    t.ti = get("ti");
    t.te = get("te");
    t.so = get("so");
    t.se = get("se");
    t.cs = get("cs");
    t.sf = get("sf");
    if (!present(t.sf)) t.sf = get("do");
    if (!present(t.sf)) t.sf = get("nl");
    if (!present(t.sf)) t.sf = "\n";
    t.sr = get("sr");
    t.IC = get("IC");
    t.DC = get("DC");
    t.dc = get("dc");
    t.ic = get("ic");
    // Where the terminal has an insert mode, ic is the part sent for each
    // character inside that mode, not an insertion of its own.
    if (present(get("im"))) t.ic = nullptr;
    t.sg = termcap_number(t.termcap, "sg");
    // Nothing has been drawn yet: a terminal the editor cannot use is refused.
    if (area == nullptr) term_refuse(t, "Terminal description too big!");
    if (!t.cm || !t.up) term_refuse(t, "This terminal is to stupid to run Orvane");

    term_measure(t);
    if (t.rows < MIN_ROWS || t.cols < MIN_COLS) term_refuse(t, "Screen too small");
    term_resize(t);
    for (const char** cap : {&t.ce, &t.cs, &t.sr, &t.al, &t.dl, &t.AL, &t.DL, &t.cd, &t.ic, &t.IC, &t.dc, &t.DC})
        if (!present(*cap)) *cap = nullptr;
    // A string that sends nothing (padding only) does not do the operation.
    for (const char** cap : {&t.ic, &t.IC, &t.dc, &t.DC})
        if (*cap && term_cost(*cap) == 0) *cap = nullptr;

    t.erase_cost = t.ce ? term_cost(t.ce) : t.cols;
    // Row insertion and deletion are priced only where the terminal can do
    // the whole operation: ttinsl and ttdell without a region delete at one
    // place and insert at another, which needs both capabilities.
    t.insdel = (t.al || t.AL) && (t.dl || t.DL);
    if (t.cs && t.sr) t.insert_cost = 2 * term_cost(t.cs) + term_cost(t.sr);
    else if (t.insdel) t.insert_cost = term_cost(t.AL ? t.AL : t.al);
    else t.insert_cost = NO_CAP_COST;
    if (t.cs) t.delete_cost = 2 * term_cost(t.cs) + term_cost(t.sf);
    else if (t.insdel) t.delete_cost = term_cost(t.DL ? t.DL : t.dl);
    else t.delete_cost = NO_CAP_COST;
    read_key_caps(t, name);
    t.set_up = true;
    enter_screen(t);
}

void term_put(TermState& t, int c) {
    if (t.out_count >= OUTPUT_BUFFER_SIZE) ttflush(t);
    t.out[t.out_count++] = static_cast<unsigned char>(c);
}

void term_puts(TermState& t, const char* s) {
    while (*s) term_put(t, static_cast<unsigned char>(*s++));
}

void ttflush(TermState& t) {
    if (t.out_count == 0) return;
    if (t.discard) {
        t.out_count = 0;
        return;
    }
    if (t.scripted) {
        t.captured.append(reinterpret_cast<const char*>(t.out), static_cast<std::size_t>(t.out_count));
        t.out_count = 0;
        return;
    }
    // A tty may take the bytes in parts, and a signal may interrupt the write.
    int done = 0;
    while (done < t.out_count) {
        ssize_t n = write(t.out_fd, t.out + done, static_cast<std::size_t>(t.out_count - done));
        if (n < 0 && errno == EINTR) continue;
        // The terminal is gone (a hangup): the lost hook saves the changed buffers.
        if (n <= 0) term_exit_lost(t, "Cannot write to the terminal");
        done += static_cast<int>(n);
    }
    t.out_count = 0;
}

namespace {

// What the signal handlers noted: a hangup or termination ends the session
// through the lost hook; a size change is reported to the resized hook.
void act_on_signals(TermState& t) {
    if (int sig = term_take_ending_signal()) term_exit_lost(t, sig == SIGHUP ? "Hangup" : "Terminated");
    if (term_take_resize() && t.resized) t.resized();
}

// The terminal's bytes for the key decoder: a test's script (all of it has
// arrived), or standard input, read as much as is waiting at a time.
class TerminalBytes : public ByteSource {
public:
    explicit TerminalBytes(TermState& t) : t_(t) {}

    bool fetch(std::deque<unsigned char>& queue, int timeout_ms) override {
        TermState& t = t_;
        if (t.scripted) {
            if (t.script.empty()) return false;
            queue.push_back(t.script.front());
            t.script.pop_front();
            return true;
        }
        if (timeout_ms >= 0) {
            // A window-size signal here cuts the wait short; the next
            // blocking read acts on it.
            pollfd p{t.in_fd, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0) return false;
        } else {
            act_on_signals(t);
            for (int again = t.idle ? t.idle() : 0; again > 0; again = t.idle()) {
                pollfd p{t.in_fd, POLLIN, 0};
                if (poll(&p, 1, again) != 0) break;  // a key, or a signal
            }
            act_on_signals(t);  // one that came during the wait above
        }
        for (;;) {
            unsigned char buf[4096];
            // A signal that comes while the read waits interrupts it.
            ssize_t n = read(t.in_fd, buf, sizeof buf);
            if (n > 0) {
                queue.insert(queue.end(), buf, buf + n);
                return true;
            }
            if (n < 0 && errno == EINTR) {
                act_on_signals(t);
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                pollfd p{t.in_fd, POLLIN, 0};
                poll(&p, 1, -1);
                continue;
            }
            term_exit_lost(t, n == 0 ? "End of input" : "Cannot read the terminal");
        }
    }

private:
    TermState& t_;
};

}  // namespace

int term_get(TermState& t) {
    if (!t.pushed.empty()) {
        int k = t.pushed.back();
        t.pushed.pop_back();
        return k;
    }
    TerminalBytes bytes(t);
    int k = decode_key(t.decoder, bytes);
    // A scripted session that runs out of keys quits whatever asked.
    if (k == NO_KEY) return t.script_end ? t.script_end() : 7;
    return k;
}

void term_unget(TermState& t, int key) { t.pushed.push_back(key); }

// Pushed-back keys, or bytes already read from the terminal and not yet
// taken: the display update waits until a burst of keys has been handled.
// A lone ESC at the end of a burst does not count: the decoder waits for
// the rest of a sequence that may follow, and the screen should be up to
// date meanwhile. The terminal itself is not asked.
bool term_typeahead(const TermState& t) {
    const std::deque<unsigned char>& q = t.decoder.queue;
    return !t.pushed.empty() || q.size() > 1 || (q.size() == 1 && q.front() != 0x1b);
}

bool term_wait_key(TermState& t, int ms) {
    if (!t.pushed.empty() || !t.decoder.queue.empty()) return true;
    if (t.scripted) {
        if (!t.script.empty()) return true;
        if (t.script_wait) t.script_wait();
        return false;
    }
    ttflush(t);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{t.in_fd, POLLIN, 0};
        int n = poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
        // A signal during the wait is acted on now: no read will see it.
        act_on_signals(t);
    }
}

void term_bell(TermState& t) {
    term_put(t, 7);
    ttflush(t);
}

void term_move(TermState& t, int row, int col) {
    if (row == t.cursor_row && col == t.cursor_col) return;
    send_goto(t, t.cm, col, row);
    t.cursor_row = row;
    t.cursor_col = col;
}

void term_erase_line(TermState& t) {
    if (t.ce) {
        send(t, t.ce);
        return;
    }
    if (t.cursor_col != UNKNOWN_POS)
        for (int c = t.cursor_col; c < t.cols; ++c) term_put(t, ' ');
    t.cursor_row = t.cursor_col = UNKNOWN_POS;
}

void term_erase_page(TermState& t) {
    if (t.cd) {
        send(t, t.cd);
        return;
    }
    int row = t.cursor_row;
    int rows = full_rows(t);
    term_erase_line(t);
    if (row != UNKNOWN_POS) {
        if (!t.insdel) {
            for (int r = row + 1; r <= rows - 1; ++r) {
                term_move(t, r, 0);
                term_erase_line(t);
            }
        } else if (rows - row - 1 > 0) {
            ttdell(t, row + 1, rows - 1, rows - row - 1);
        }
    }
    t.cursor_row = t.cursor_col = UNKNOWN_POS;
}

namespace {

// A row insertion or deletion the terminal cannot do (the display never
// asks for one): the screen is repainted in full at the next update instead.
void cannot_scroll(TermState& t) {
    if (t.cannot_scroll) t.cannot_scroll();
}

void delete_rows(TermState& t, int n) {
    if (t.DL) send_goto(t, t.DL, 0, n);
    else
        for (int i = 0; i < n; ++i) send(t, t.dl);
}

void insert_rows(TermState& t, int n) {
    if (t.AL) send_goto(t, t.AL, 0, n);
    else
        for (int i = 0; i < n; ++i) send(t, t.al);
}

}  // namespace

void ttinsl(TermState& t, int row, int bottom, int n) {
    if (row == bottom) {
        term_move(t, row, 0);
        term_erase_line(t);
        return;
    }
    if (t.cs && t.sr) {
        term_set_region(t, row, bottom);
        term_move(t, row, 0);
        for (int i = 0; i < n; ++i) send(t, t.sr);
        term_reset_region(t);
        return;
    }
    if (!t.insdel) return cannot_scroll(t);
    term_move(t, bottom - n + 1, 0);
    delete_rows(t, n);
    term_move(t, row, 0);
    insert_rows(t, n);
    t.cursor_row = t.cursor_col = UNKNOWN_POS;
}

void ttdell(TermState& t, int row, int bottom, int n) {
    if (row == bottom) {
        term_move(t, bottom, 0);
        term_erase_line(t);
        return;
    }
    if (t.cs) {
        term_set_region(t, row, bottom);
        term_move(t, bottom, 0);
        for (int i = 0; i < n; ++i) send(t, t.sf);
        term_reset_region(t);
        return;
    }
    if (!t.insdel) return cannot_scroll(t);
    term_move(t, row, 0);
    delete_rows(t, n);
    term_move(t, bottom - n + 1, 0);
    insert_rows(t, n);
    t.cursor_row = t.cursor_col = UNKNOWN_POS;
}

void term_set_region(TermState& t, int top, int bottom) {
    if (!t.cs || (top == t.region_top && bottom == t.region_bottom)) return;
    send_goto(t, t.cs, bottom, top);
    t.cursor_row = t.cursor_col = UNKNOWN_POS;
    t.region_top = top;
    t.region_bottom = bottom;
}

void term_reset_region(TermState& t) {
    if (!t.cs) return;
    send_goto(t, t.cs, full_rows(t) - 1, 0);
    t.cursor_row = t.cursor_col = UNKNOWN_POS;
    t.region_top = t.region_bottom = UNKNOWN_POS;
}

void term_set_colour(TermState& t, int colour) {
    if (colour == t.colour) return;
    send(t, colour == COLOUR_MODE ? t.so : t.se);
    t.colour = colour;
}

}  // namespace qe
