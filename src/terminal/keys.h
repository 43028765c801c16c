// Key codes: what the terminal's input becomes and what the key maps bind.
#pragma once

namespace qe {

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

}  // namespace qe
