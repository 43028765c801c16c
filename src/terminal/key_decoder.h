// Function keys from the terminal's bytes.
//
// A key that sends an escape sequence (the arrows, Home, End, Page Up/Down,
// Insert, Delete) becomes one key code when all the bytes of the sequence
// came with the ESC: they were waiting when the ESC was read, or each
// arrived within KEY_WAIT_MS of the one before. A person who types ESC and
// then "[" is slower than that and gets the two keys. Sequences are the
// terminal description's keys and the usual ANSI forms; any other complete
// CSI (ESC [ parameters final) or SS3 (ESC O ...) sequence is KEY_UNKNOWN.
//
// Between ESC [ 200 ~ and ESC [ 201 ~ (a bracketed paste) bytes pass as
// they are; only the whole end marker, even split over several reads, ends
// the paste.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "terminal/keys.h"

namespace qe {

inline constexpr int KEY_WAIT_MS = 20;
inline constexpr int CSI_MAX = 32;  // longest sequence body taken as one key

// Where the bytes come from: the terminal, or a test's script.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Appends bytes that arrive within timeout_ms (-1: as long as it takes)
    // to `queue`. False when none came (timeout, or the end of the input).
    virtual bool fetch(std::deque<unsigned char>& queue, int timeout_ms) = 0;
};

struct DescribedKey {
    std::string bytes;  // begins with ESC
    KeyCode key;
};

struct KeyDecoder {
    std::deque<unsigned char> queue;   // bytes read and not yet decoded
    std::vector<DescribedKey> described;  // longest first
    bool in_paste = false;
    int wait_ms = KEY_WAIT_MS;
};

// Adds a key of the terminal description. Only sequences that begin with ESC
// and have more bytes are taken: a description that gives a control
// character (C-h for left) would otherwise take that key away.
void key_decoder_describe(KeyDecoder& d, const char* bytes, KeyCode key);

inline constexpr int NO_KEY = -1;

// The next key: a byte 0..255 or a function key code. KEY_PASTE starts a
// paste, whose bytes follow until KEY_PASTE_END. NO_KEY when the source has
// nothing more.
int decode_key(KeyDecoder& d, ByteSource& src);

}  // namespace qe
