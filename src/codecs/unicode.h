// Unicode for the UTF-8 code: the JIS X 0208 characters of the EUC pairs,
// the cells a character takes on a terminal, and UTF-8 bytes.
#pragma once

#include <cstdint>

namespace qe {

// Shown for a pair that has no character.
inline constexpr uint32_t GETA_MARK = 0x3013;

// The character of EUC pair e1 e2, 0 when it has none.
uint32_t jis_unicode(int e1, int e2);
// The pair whose character is exactly cp; false when there is none.
bool unicode_jis(uint32_t cp, int* e1, int* e2);
// The same as a table of the BMP: first byte << 8 | second byte, 0 for none.
const uint16_t* jis_pair_table();
// 2 for the characters of East Asian Width W and F, else 1.
int unicode_cells(uint32_t cp);
// East Asian Ambiguous width: a terminal set up for Japanese may draw the
// character two cells wide (Greek, Cyrillic, box drawing, many symbols).
bool unicode_ambiguous(uint32_t cp);
// True for a character that takes no cell of its own on a terminal: a
// combining mark, a format or control character, a line separator.
bool unicode_zero_width(uint32_t cp);

// Writes cp (at most U+10FFFF) as UTF-8 into out; returns the byte count.
int utf8_encode(uint32_t cp, unsigned char* out);

// The UTF-8 form of every JIS X 0208 pair, indexed (e1 - 0xA1) * 94 + (e2 -
// 0xA1): the bytes from the low end, the count in the top byte; 0 for a
// pair with no character.
const uint32_t* jis_utf8_table();

// A UTF-8 decoder fed one byte at a time, taking the shortest forms only,
// no surrogates and nothing above U+10FFFF.
struct Utf8Decoder {
    uint32_t cp = 0;
    int need = 0;      // continuation bytes still to come
    uint8_t low = 0x80;  // the range the next continuation byte must lie in
    uint8_t high = 0xbf;
};

enum class Utf8Step { More, Char, Bad, BadRetry };

// Feeds byte b. Char: cp holds the character (b < 0x80 included). Bad: b
// is no part of any character. BadRetry: the sequence before b is broken,
// and b begins something new. The decoder is ready for a new sequence
// after everything but More.
Utf8Step utf8_step(Utf8Decoder& d, int b);

// The length of the valid UTF-8 character at s (n bytes available, at
// least 1), 0 when the bytes there are no valid character or are cut
// short; *cp gets the character. Inline: the file reader runs it for
// every character.
[[gnu::always_inline]] inline int utf8_char(const unsigned char* s, int n, uint32_t* cp) {
    auto cont = [&](int i) { return i < n && (s[i] & 0xc0) == 0x80; };
    uint32_t c = s[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    if (c < 0xc2) return 0;
    if (c < 0xe0) {
        if (!cont(1)) return 0;
        *cp = (c & 0x1f) << 6 | (s[1] & 0x3fu);
        return 2;
    }
    if (c < 0xf0) {
        if (!cont(1) || !cont(2)) return 0;
        uint32_t v = (c & 0x0f) << 12 | (s[1] & 0x3fu) << 6 | (s[2] & 0x3fu);
        if (v < 0x800 || (v >= 0xd800 && v <= 0xdfff)) return 0;
        *cp = v;
        return 3;
    }
    if (c > 0xf4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    uint32_t v = (c & 0x07) << 18 | (s[1] & 0x3fu) << 12 | (s[2] & 0x3fu) << 6 | (s[3] & 0x3fu);
    if (v < 0x10000 || v > 0x10ffff) return 0;
    *cp = v;
    return 4;
}

namespace unicode_data {
struct JisEntry {
    uint16_t character;
    uint16_t pair;  // first byte << 8 | second byte
};
struct CodeRange {
    uint32_t first;
    uint32_t last;
};
extern const uint16_t jis_characters[94 * 94];
extern const JisEntry jis_by_character[];  // sorted by character
extern const int jis_by_character_count;
extern const CodeRange wide_characters[];  // sorted, disjoint
extern const int wide_characters_count;
extern const CodeRange zero_width_characters[];
extern const int zero_width_characters_count;
}  // namespace unicode_data

}  // namespace qe
