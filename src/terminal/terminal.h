// The terminal driver: the only code that talks to the terminal.
//
// Capabilities used:
//   cm cursor motion (required)     up cursor up (required, presence only)
//   ce erase to end of row          cd erase to end of screen
//   al/dl insert/delete one row     AL/DL insert/delete n rows
//   cs scrolling region             sr/sf reverse/forward scroll (sf falls
//   so/se standout on/off                 back to do, nl, then a newline)
//   ic/IC insert one/n characters   dc/DC delete one/n characters
//   ti/te enter/leave the screen    li rows, co columns, sg standout glitch
//   ku kd kl kr kh @7 kP kN kD kI   the keys arrows, Home, End, Page Up/Down,
//                                   Delete, Insert (see key_decoder.h)
//   ks/ke keypad transmit on/off    BE/BD bracketed paste on/off
// Coordinates are 0-based; the last row is the echo line.
#pragma once

#include <termios.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/termcap.h"

namespace qe {

// The largest screen drawn; a terminal that reports more (or a description
// that claims more) is drawn at this size. The screen images are sized at
// run time, so memory and the cost of an update follow the screen in use.
inline constexpr int MAX_ROWS = 1000;
inline constexpr int MAX_COLS = 1000;
// The smallest screen drawn: one text row, a mode line and the echo line;
// a row must hold a 2-byte character and the continuation mark.
inline constexpr int MIN_ROWS = 3;
inline constexpr int MIN_COLS = 3;
inline constexpr int UNKNOWN_POS = 1000;  // never a real row or column (rows and columns end at 999)
inline constexpr int OUTPUT_BUFFER_SIZE = 512;
// More than repainting every cell of the largest screen.
inline constexpr int NO_CAP_COST = MAX_ROWS * MAX_COLS + 1;

enum Colour : int { COLOUR_UNKNOWN = 0, COLOUR_TEXT = 1, COLOUR_MODE = 2 };

struct TermState {
    // Platform side. Tests point the descriptors at a pseudo-terminal, or
    // feed keys from `script` and collect output in `captured`.
    int in_fd = 0;
    int out_fd = 1;
    bool scripted = false;              // keys from script, output to captured
    std::deque<unsigned char> script;
    std::string captured;
    std::function<int()> script_end;    // what a read past the script's end gets (default C-g)
    std::function<void()> script_wait;  // runs when a scripted session waits for a key that never comes
    int scripted_rows = 24;             // the window size a scripted terminal reports
    int scripted_cols = 80;
    termios saved_mode{};
    bool raw = false;
    bool discard = false;               // output is dropped: the terminal is gone

    int rows = 24;
    int cols = 80;

    unsigned char out[OUTPUT_BUFFER_SIZE] = {};
    int out_count = 0;
    std::vector<int> pushed;            // last in, first out

    int cursor_row = UNKNOWN_POS;
    int cursor_col = UNKNOWN_POS;
    int region_top = UNKNOWN_POS;
    int region_bottom = UNKNOWN_POS;
    int colour = COLOUR_UNKNOWN;

    TermcapState termcap;
    char entry[TERMCAP_ENTRY_SIZE] = {};
    char open_entry[TERMCAP_ENTRY_SIZE] = {};  // the lookup of term_open
    char area[TERMCAP_ENTRY_SIZE] = {};        // decoded strings
    const char* cm = nullptr;
    const char* up = nullptr;
    const char* ce = nullptr;
    const char* cd = nullptr;
    const char* al = nullptr;
    const char* dl = nullptr;
    const char* AL = nullptr;
    const char* DL = nullptr;
    const char* cs = nullptr;
    const char* sr = nullptr;
    const char* sf = nullptr;
    const char* so = nullptr;
    const char* se = nullptr;
    const char* ti = nullptr;
    const char* te = nullptr;
    const char* ic = nullptr;  // kept only where it works without insert mode (no im)
    const char* IC = nullptr;
    const char* dc = nullptr;
    const char* DC = nullptr;
    int li = -1;
    int sg = -1;

    // The keyboard's side: function keys and bracketed paste.
    KeyDecoder decoder;
    char key_area[TERMCAP_ENTRY_SIZE] = {};  // decoded key strings
    const char* ks = nullptr;
    const char* ke = nullptr;
    const char* paste_on = nullptr;   // BE, or the xterm sequence where TERM is known to have it
    const char* paste_off = nullptr;
    bool set_up = false;              // term_setup has read the description
    bool screen_entered = false;      // ti, ks and paste_on sent, te and the rest not yet

    int erase_cost = 0;   // bytes of ce, or the column count without it
    int insert_cost = NO_CAP_COST;
    int delete_cost = NO_CAP_COST;
    bool insdel = false;  // rows can be inserted and deleted

    // What the layers above do when the terminal reports something; the
    // terminal knows no buffer or window, the editor installs these.
    // Puts the changed buffers somewhere safe just before the process dies
    // (panic); run at most once.
    std::function<void()> emergency_save;
    // The terminal can no longer be written or read, or a hangup or
    // termination came (why says which): save, restore the terminal, exit.
    // Without it, or if it returns, the terminal is restored and the
    // process exits with status 1.
    std::function<void(const char* why)> lost;
    // The window size changed: the windows are framed anew and redrawn.
    std::function<void()> resized;
    // A row insertion or deletion the terminal cannot do was asked for: the
    // screen is to be repainted in full.
    std::function<void()> cannot_scroll;
    // Run when the editor is about to wait for a key; returns after how
    // many milliseconds of waiting it wants to run again (0: not again).
    std::function<int()> idle;
};

// Refuses the terminal at start-up: restores the mode if it was set, prints
// the message on standard error and exits with status 1.
[[noreturn]] void term_refuse(TermState& t, const char* message);
void term_open(TermState& t);
void term_setup(TermState& t);
void term_resume(TermState& t);
void term_close(TermState& t);
// Sends te (and turns off the keypad keys and bracketed paste) once after
// the screen was entered; term_close does the same when it was not done.
void term_finish(TermState& t);
void term_put(TermState& t, int c);
void term_puts(TermState& t, const char* s);
void ttflush(TermState& t);
// A key: a pushed-back one, else the next byte or function key from the
// terminal (key_decoder.h).
int term_get(TermState& t);
void term_unget(TermState& t, int key);
bool term_typeahead(const TermState& t);
// Waits at most `ms` milliseconds for a key; true as soon as one can be
// read (it stays there for term_get). A scripted session never waits: its
// keys are all queued or none will come.
bool term_wait_key(TermState& t, int ms);
void term_bell(TermState& t);
void term_move(TermState& t, int row, int col);
void term_erase_line(TermState& t);
void term_erase_page(TermState& t);
void ttinsl(TermState& t, int row, int bottom, int n);
void ttdell(TermState& t, int row, int bottom, int n);
void term_set_region(TermState& t, int top, int bottom);
void term_reset_region(TermState& t);
void term_set_colour(TermState& t, int colour);
void term_measure(TermState& t);
void term_resize(TermState& t);
int term_cost(const char* s);
// Bytes that cursor motion to (row, col) sends when the cursor is elsewhere.
int term_move_cost(TermState& t, int row, int col);
// Bytes that inserting (deleting) n characters at the cursor sends, or
// NO_CAP_COST where the terminal cannot. The cursor stays where it is; the
// characters pushed past the right edge are lost, deleting brings in blanks.
int term_insert_chars_cost(TermState& t, int n);
int term_delete_chars_cost(TermState& t, int n);
void term_insert_chars(TermState& t, int n);
void term_delete_chars(TermState& t, int n);

// Writes "panic: " and the message to standard error and aborts.
[[noreturn]] void panic(const char* message);
// The same, once the editor holds text: the emergency save hook runs first
// (at most once).
[[noreturn]] void panic(TermState& t, const char* message);
// The terminal is gone: runs the lost hook with why, and exits with status 1
// if it returns.
[[noreturn]] void term_exit_lost(TermState& t, const char* why);

// A window-size change seen by the signal handler and not yet acted on.
bool term_take_resize();
// SIGHUP or SIGTERM seen and not yet acted on, else 0.
int term_take_ending_signal();
// The key reader then reports a window-size change through the resized hook,
// and a hangup or termination through the lost hook.
void term_install_signal_handlers();
// From now on output is dropped, and hangups, terminations, broken pipes and
// stops from the terminal are ignored, so that the emergency save that
// follows runs to its end.
void term_lose(TermState& t);
// Leaves the screen as a normal exit does and gives the terminal its mode
// back, as far as the terminal is still there; errors are ignored.
void term_restore(TermState& t);

}  // namespace qe
