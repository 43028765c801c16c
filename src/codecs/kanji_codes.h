// The kanji codes: their table (one row per code), the state of a
// byte-by-byte output conversion, and the JIS X 0208 pair arithmetic
// between EUC, JIS and Shift-JIS.
#pragma once

#include <array>
#include <cstdio>
#include <string_view>

namespace qe {

struct JisFinals;
struct KanjiInput;
struct KanjiOutput;
struct KanjiSelect;
struct KeyStep;
struct PrivateChars;

// The most bytes the form of one pair takes (UTF-8 and a space on a terminal).
inline constexpr int KANJI_PAIR_BYTES = 8;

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

// What a line decoder is given besides the line: where to clear whether
// the line would be written back as it was read (null: no check), where
// to record the JIS escapes' finals, the private pairs, and where to say
// that none was left for a character.
struct LineDecode {
    bool* back = nullptr;
    JisFinals* finals = nullptr;
    PrivateChars* extra = nullptr;
    bool full = false;
};

// One kanji code. A new code is a new row (and its number in KanjiCode):
// everything that names codes, takes them or lists them reads this table.
struct KanjiCodeRow {
    int code;
    char letter;             // the mode line and the brief listing
    const char* long_name;   // the listings and messages
    const char* upper_name;  // the names a reply may give, exactly
    const char* lower_name;
    // Codesets of a locale (after its "."; case aside) that name the code.
    std::array<const char*, 3> locale_names{};
    bool settable = true;    // a code that the settings can hold (T is only expected)
    bool detected = false;   // detection can give it for a file
    // What it can hold: every character (a private pair too), or only
    // those of JIS X 0208.
    bool holds_any = false;
    // Kanji and ASCII are shifted into by escapes (ended at every line end,
    // their final bytes the select characters).
    bool shifts = false;
    // A terminal shows a byte that is no part of a character as a mark.
    bool marks_lone_bytes = false;
    int cycle_next = 0;  // the next code of the change- commands' cycles
    // Converts a line to EUC into dst (the line itself, or room for its n
    // bytes apart) and returns its new length; null: the bytes stay as
    // they are.
    int (*decode)(const unsigned char* text, int n, unsigned char* dst, LineDecode& d) = nullptr;
    // Writes a line of EUC to a file; null: the bytes as they are.
    void (*encode_line)(KanjiOutput& out, const KanjiSelect& sel, const unsigned char* text, int n,
                        std::FILE* stream) = nullptr;
    // The form of one pair (after the shift's escape), into `out`; returns
    // the byte count. Null: the two bytes as they are.
    int (*encode_pair)(const KanjiSelect& sel, int first, int second, unsigned char* out) = nullptr;
    // The keyboard's step for one raw byte; null: every byte is a key.
    KeyStep (*input)(KanjiInput& in, int c, PrivateChars* extra) = nullptr;
};

int decode_jis_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d);
int decode_sjis_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d);
int decode_utf8_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d);
void encode_jis_line(KanjiOutput& out, const KanjiSelect& sel, const unsigned char* text, int n, std::FILE* stream);
void encode_sjis_line(KanjiOutput& out, const KanjiSelect& sel, const unsigned char* text, int n, std::FILE* stream);
void encode_utf8_line(KanjiOutput& out, const KanjiSelect& sel, const unsigned char* text, int n, std::FILE* stream);
int encode_jis_pair(const KanjiSelect& sel, int first, int second, unsigned char* out);
int encode_sjis_pair(const KanjiSelect& sel, int first, int second, unsigned char* out);
int encode_utf8_pair(const KanjiSelect& sel, int first, int second, unsigned char* out);
KeyStep input_jis_step(KanjiInput& in, int c, PrivateChars* extra);
KeyStep input_sjis_step(KanjiInput& in, int c, PrivateChars* extra);
KeyStep input_euc_step(KanjiInput& in, int c, PrivateChars* extra);
KeyStep input_utf8_step(KanjiInput& in, int c, PrivateChars* extra);

inline constexpr KanjiCodeRow kanji_codes[KANJI_CODE_COUNT] = {
    {.code = KANJI_NOCONV, .letter = 'N', .long_name = "No-conversion", .upper_name = "NOCONV", .lower_name = "noconv",
     .cycle_next = KANJI_SJIS},
    {.code = KANJI_SJIS, .letter = 'S', .long_name = "Shift-JIS", .upper_name = "SHIFT-JIS", .lower_name = "shift-jis",
     .locale_names = {"SJIS", "Shift_JIS", "CP932"}, .detected = true, .cycle_next = KANJI_JIS,
     .decode = decode_sjis_line, .encode_line = encode_sjis_line, .encode_pair = encode_sjis_pair,
     .input = input_sjis_step},
    {.code = KANJI_JIS, .letter = 'J', .long_name = "JIS", .upper_name = "JIS", .lower_name = "jis", .detected = true,
     .shifts = true, .cycle_next = KANJI_EUC, .decode = decode_jis_line,
     .encode_line = encode_jis_line, .encode_pair = encode_jis_pair, .input = input_jis_step},
    {.code = KANJI_EUC, .letter = 'E', .long_name = "EUC", .upper_name = "EUC", .lower_name = "euc",
     .locale_names = {"eucJP", "EUC-JP"}, .detected = true, .cycle_next = KANJI_NIL,
     .input = input_euc_step},
    {.code = KANJI_NIL, .letter = '-', .long_name = "NIL", .upper_name = "NIL", .lower_name = "nil",
     .cycle_next = KANJI_NOCONV},
    {.code = KANJI_T, .letter = 'T', .long_name = "T", .upper_name = "T", .lower_name = "t", .settable = false,
     .cycle_next = KANJI_T},
    {.code = KANJI_UTF8, .letter = 'U', .long_name = "UTF-8", .upper_name = "UTF-8", .lower_name = "utf-8",
     .locale_names = {"UTF-8", "UTF8"}, .detected = true, .holds_any = true,
     .marks_lone_bytes = true, .cycle_next = KANJI_NOCONV, .decode = decode_utf8_line,
     .encode_line = encode_utf8_line, .encode_pair = encode_utf8_pair, .input = input_utf8_step},
};

constexpr bool kanji_codes_in_order() {
    for (int c = 0; c < KANJI_CODE_COUNT; ++c)
        if (kanji_codes[c].code != c || kanji_codes[c].letter != KANJI_LETTERS[c]) return false;
    return true;
}
static_assert(kanji_codes_in_order(), "a code's row is at its number, with its letter");

// The row of a code; null for a number that is none.
constexpr const KanjiCodeRow* kanji_code_row(long code) {
    return code >= 0 && code < KANJI_CODE_COUNT ? &kanji_codes[code] : nullptr;
}

// The row whose forms a code takes: a number that is none passes bytes
// as No-conversion does.
constexpr const KanjiCodeRow& output_row(int code) {
    const KanjiCodeRow* r = kanji_code_row(code);
    return r ? *r : kanji_codes[KANJI_NOCONV];
}

// The letter of a code, as the mode line and the brief listing show it.
constexpr char kanji_letter(int code) {
    const KanjiCodeRow* r = kanji_code_row(code);
    return r ? r->letter : '?';
}

constexpr const char* kanji_long_name(int code) {
    const KanjiCodeRow* r = kanji_code_row(code);
    return r ? r->long_name : "?";
}

// The code whose upper- or lower-case name is exactly `reply`; -1 for none.
constexpr int kanji_code_named(std::string_view reply) {
    for (const KanjiCodeRow& r : kanji_codes)
        if (reply == r.upper_name || reply == r.lower_name) return r.code;
    return -1;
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
