// Basic vocabulary shared by every subsystem: command results, flag bits,
// key codes and the command function type.
#pragma once

#include <climits>
#include <cstdint>

namespace qe {

struct Editor;

// Every command and most primitives return one of these three values.
enum Status : int { FALSE = 0, TRUE = 1, ABORT = 2 };

// A command takes the editor, a flag word and a repeat count.
using CommandFn = int (*)(Editor&, int flags, int count);

// Bits of a command's flag word.
namespace arg {
inline constexpr int UNIVERSAL = 0x01;  // argument from universal-argument
inline constexpr int NEGATIVE = 0x02;   // argument from negative-argument
inline constexpr int DIGITS = 0x04;     // argument typed in digits
inline constexpr int ANY = 0x07;        // any argument bit: an argument was given
inline constexpr int QUIET = 0x08;      // internal call: show no ordinary messages
}  // namespace arg

// Bits of the this-command and last-command flag words.
namespace cmdflag {
inline constexpr int LINE_MOTION = 0x01;   // keep one goal column over a run
inline constexpr int KILL = 0x02;          // consecutive kills accumulate
inline constexpr int MACRO_INSERT = 0x04;  // typed text joins the macro's text line
inline constexpr int TYPING = 0x08;        // self-insertion: the next may join its undo step
inline constexpr int UNDO = 0x10;          // a run of undos goes on further back
}  // namespace cmdflag

// A key: a byte 0..255 from the keyboard layer, bit 0x100 for a meta key.
using KeyCode = int;
inline constexpr KeyCode META = 0x100;
inline constexpr KeyCode KEY_ESC = 27;
inline constexpr KeyCode KEY_DEL = 127;

// Function keys, decoded from the terminal's escape sequences, have codes of
// their own above the meta keys, so that no byte or meta key collides with
// them and the key maps bind them like any key. Their low bytes are control
// characters, never letters, so a case fold leaves them alone.
enum : KeyCode {
    KEY_FUNCTION = 0x200,  // the first function key
    KEY_UP = KEY_FUNCTION,
    KEY_DOWN,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_HOME,
    KEY_END,
    KEY_PRIOR,
    KEY_NEXT,
    KEY_DELETE,
    KEY_INSERT,
    KEY_UNKNOWN,    // any other escape sequence, consumed whole
    KEY_PASTE,      // a bracketed paste; its text is kept by the keyboard layer
    KEY_PASTE_END,  // the end of a paste, seen only by the keyboard layer
    KEY_FUNCTION_END,
};

inline constexpr bool is_function_key(KeyCode k) { return k >= KEY_FUNCTION; }

inline constexpr int ctrl(char c) { return c & 0x1f; }

// Count arithmetic saturates instead of wrapping, so that a huge count can
// never turn into its own opposite. INT_MIN has no opposite: the opposite
// command gets INT_MAX.
inline constexpr int negated_count(int n) { return n == INT_MIN ? INT_MAX : -n; }
inline constexpr int saturating_add(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}
inline constexpr int saturating_mul(int a, int b) {
    long long s = static_cast<long long>(a) * b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}

}  // namespace qe
