// Kanji code systems: the settings, and the conversions between the
// internal EUC text and the codes of the display and the keyboard.
#pragma once

#include <cstdio>

namespace qe {

struct Editor;
struct Buffer;

// The numbers are typed by users and index the name tables.
enum KanjiCode : int {
    KANJI_NOCONV = 0,
    KANJI_SJIS = 1,
    KANJI_JIS = 2,
    KANJI_EUC = 3,
    KANJI_NIL = 4,  // not decided
    KANJI_T = 5,    // detect (expected code only)
};

inline constexpr const char* KANJI_LETTERS = "NSJE-T";

// One byte-by-byte output conversion: a pending first byte and a JIS shift
// state (0 ASCII, 1 kanji).
struct KanjiOutput {
    int pending = 0;
    int shift = 0;
};

struct KanjiState {
    int default_fileio_code = KANJI_NIL;
    int expected_code = KANJI_T;
    int input_code = KANJI_EUC;
    int display_code = KANJI_EUC;
    int to_kanji_fileio = '@';
    int to_ascii_fileio = 'J';
    int to_kanji_display = '@';
    int to_ascii_display = 'J';

    int read_code = KANJI_NIL;
    KanjiOutput file_out;
    KanjiOutput display_out;
    bool input_pending = false;
    int input_second = 0;
    int input_shift = 0;
};

void kanji_buffer_init(Editor& ed, Buffer* bp);
void kanji_display_putc(Editor& ed, int c);
void kanji_display_shift(Editor& ed, int on);
int kanji_input_getc(Editor& ed);
void kanji_input_reset(Editor& ed);
// Puts the three code letters and ':' on the screen; returns 4.
int kanji_mode_letters(Editor& ed, const Buffer* bp);

// The standard JIS X 0208 pair arithmetic, low 8 bits kept.
void euc_to_sjis(int e1, int e2, int* s1, int* s2);
void sjis_to_euc_pair(int s1, int s2, int* e1, int* e2);
inline bool sjis_lead(int c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

}  // namespace qe
