// The character class table of single bytes, and the upper-case map.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qe::chars {

inline constexpr unsigned char WORD = 0x01;          // letters, digits, $ % '
inline constexpr unsigned char UPPER = 0x02;
inline constexpr unsigned char LOWER = 0x04;
inline constexpr unsigned char CONTROL = 0x08;       // 0x00..0x1F and 0x7F
inline constexpr unsigned char SENTENCE_END = 0x10;  // ! . ?
inline constexpr unsigned char DIGIT = 0x20;
inline constexpr unsigned char KANJI = 0x40;         // byte of a 2-byte character: 0xA1..0xFE

constexpr std::array<unsigned char, 256> make_class_table() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char v = 0;
        if (c < 0x20 || c == 0x7f) v |= CONTROL;
        if (c >= 'A' && c <= 'Z') v |= UPPER | WORD;
        if (c >= 'a' && c <= 'z') v |= LOWER | WORD;
        if (c >= '0' && c <= '9') v |= DIGIT | WORD;
        if (c == '$' || c == '%' || c == '\'') v |= WORD;
        if (c == '!' || c == '.' || c == '?') v |= SENTENCE_END;
        if (c >= 0xa1 && c <= 0xfe) v |= KANJI;
        t[c] = v;
    }
    return t;
}

inline constexpr std::array<unsigned char, 256> class_table = make_class_table();

inline constexpr bool has(int c, unsigned char bits) { return class_table[c & 0xff] & bits; }
inline constexpr bool is_kanji(int c) { return has(c, KANJI); }
inline constexpr bool is_control(int c) { return has(c, CONTROL); }
inline constexpr bool is_upper(int c) { return has(c, UPPER); }
inline constexpr bool is_lower(int c) { return has(c, LOWER); }
inline constexpr bool is_word(int c) { return has(c, WORD); }
inline constexpr bool is_digit(int c) { return has(c, DIGIT); }
inline constexpr int to_upper(int c) { return is_lower(c) ? c - 0x20 : c; }
inline constexpr int to_lower(int c) { return is_upper(c) ? c + 0x20 : c; }

// A walk over bytes, forward or backward, that knows whether it stands
// inside a 2-byte character (`split`): after stepping over byte c it does
// when it did not before and c belongs to a 2-byte character.
inline constexpr bool split_after(bool split, int c) { return !split && is_kanji(c); }

// The longest length up to n at which text can be cut without splitting a
// 2-byte character.
inline std::size_t cut_length(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t step = is_kanji(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return i;
}

// Whether byte offset `at` of a line's text (n bytes) stands between
// characters. A byte 0xA1..0xFE begins a 2-byte character with whatever
// byte follows it on the line, so a place is a boundary when the run of
// such bytes just before it is even, and the line end always is.
inline bool on_boundary(const unsigned char* text, int n, int at) {
    if (at <= 0 || at >= n) return true;
    int run = 0;
    while (at - run > 0 && is_kanji(text[at - run - 1])) ++run;
    return run % 2 == 0;
}

// The boundary at `at`, or the one just before it inside a character.
inline int boundary_at_or_before(const unsigned char* text, int n, int at) {
    return on_boundary(text, n, at) ? at : at - 1;
}

}  // namespace qe::chars
