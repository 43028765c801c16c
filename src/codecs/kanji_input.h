// The keyboard's code conversion, on bytes alone: raw bytes from the
// terminal go in one at a time, EUC keys come out.
#pragma once

#include "codecs/private_chars.h"
#include "codecs/unicode.h"

namespace qe {

// What the decoder keeps between bytes.
struct KanjiInput {
    int shift = 0;      // JIS: 0 ASCII, 1 kanji
    int held[3] = {};   // bytes read but not yet decided on
    int held_count = 0;
    Utf8Decoder utf8;
};

// What one raw byte gives.
struct KeyStep {
    int keys[2] = {};   // EUC bytes to hand on, in order
    int key_count = 0;
    int again[2] = {};  // raw bytes to be read again, in the order they came
    int again_count = 0;
    bool bell = false;         // input was dropped: malformed, or no pair for it
    bool ascii_escape = false;  // a JIS escape back to ASCII was read
};

// Decodes byte c of the keyboard's code. Both bytes of a 2-byte character
// come out of one step; until then the step gives nothing. A UTF-8
// character with no JIS X 0208 pair takes a private pair from `extra`
// (when given; the bell when there is none or every pair is taken).
KeyStep kanji_input_step(KanjiInput& in, int code, int c, PrivateChars* extra = nullptr);

}  // namespace qe
