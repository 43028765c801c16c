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
// 2 for the characters of East Asian Width W and F, else 1.
int unicode_cells(uint32_t cp);
// True for a character that takes no cell of its own on a terminal: a
// combining mark, a format or control character, a line separator.
bool unicode_zero_width(uint32_t cp);

// Writes cp (at most U+10FFFF) as UTF-8 into out; returns the byte count.
int utf8_encode(uint32_t cp, unsigned char* out);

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

// The length of the valid UTF-8 character at s (n bytes available), 0
// when the bytes there are no valid character; *cp gets the character.
int utf8_char(const unsigned char* s, int n, uint32_t* cp);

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
