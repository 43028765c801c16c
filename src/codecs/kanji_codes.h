// The kanji codes by number and letter, the state of a byte-by-byte output
// conversion, and the JIS X 0208 pair arithmetic between EUC, JIS and
// Shift-JIS.
#pragma once

namespace qe {

// The numbers are typed by users and index the name tables.
enum KanjiCode : int {
    KANJI_NOCONV = 0,
    KANJI_SJIS = 1,
    KANJI_JIS = 2,
    KANJI_EUC = 3,
    KANJI_NIL = 4,  // not decided
    KANJI_T = 5,    // detect (expected code only)
    KANJI_UTF8 = 6,
};

inline constexpr int KANJI_CODE_COUNT = 7;
inline constexpr const char* KANJI_LETTERS = "NSJE-TU";

// The letter of a code, as the mode line and the brief listing show it.
constexpr char kanji_letter(int code) {
    return code >= KANJI_NOCONV && code < KANJI_CODE_COUNT ? KANJI_LETTERS[code] : '?';
}

// Whether a new buffer's code given by default yields to the code that its
// first read finds: UTF-8 does, as the locale's code and not the user's choice.
constexpr bool kanji_default_yields_to_read(int code) { return code == KANJI_UTF8; }

// One byte-by-byte output conversion: a pending first byte and a JIS shift
// state (0 ASCII, 1 kanji).
struct KanjiOutput {
    int pending = 0;
    int shift = 0;
};

// The final bytes of the JIS escapes met in a file (0: none yet), and
// whether two different finals of one kind were met.
struct JisFinals {
    int kanji = 0;
    int ascii = 0;
    bool mixed = false;
};

// The standard JIS X 0208 pair arithmetic, low 8 bits kept. No byte is
// validated. Inline, because the converters run it for every pair, and
// constexpr, so that tables can be made from it.
constexpr void euc_to_sjis(int e1, int e2, int* s1, int* s2) {
    int j1 = e1 & 0x7f;
    int j2 = e2 & 0x7f;
    if (j1 > 0x5e) j1 += 0x80;
    if (j1 % 2 == 0) {
        *s1 = ((j1 - 0x30) / 2 + 0x88) & 0xff;
        *s2 = (j2 + 0x7e) & 0xff;
    } else {
        if (j2 > 0x5f) j2 += 1;
        *s1 = ((j1 - 0x31) / 2 + 0x89) & 0xff;
        *s2 = (j2 + 0x1f) & 0xff;
    }
}

constexpr void sjis_to_euc_pair(int s1, int s2, int* e1, int* e2) {
    int t = s1 > 0xdf ? s1 - 0x40 : s1;
    if (s2 < 0x9f) {
        if (s2 > 0x7e) s2 -= 1;
        *e1 = (2 * t - 0x61) & 0xff;
        *e2 = (s2 + 0x61) & 0xff;
    } else {
        *e1 = (2 * t - 0x60) & 0xff;
        *e2 = (s2 + 2) & 0xff;
    }
}

// The final bytes of the JIS escapes that are read, and that the select
// characters may be: ESC "$" then one of "@B" selects kanji, ESC "(" then
// one of "BJH" ASCII. A long, so that a select character typed as a
// number is checked whole.
constexpr bool jis_kanji_final(long f) { return f == '@' || f == 'B'; }
constexpr bool jis_ascii_final(long f) { return f == 'B' || f == 'J' || f == 'H'; }

constexpr bool sjis_lead(int c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

}  // namespace qe
