// Kanji code systems: the settings, and the conversions between the
// internal EUC text and the codes of files. The terminal's conversions are
// in screen/terminal_codes.h, over the codecs of kanji_output.h and
// kanji_input.h.
#pragma once

#include <cstdio>

#include "japanese/kanji_input.h"
#include "japanese/private_chars.h"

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
    KANJI_UTF8 = 6,
};

inline constexpr int KANJI_CODE_COUNT = 7;
inline constexpr const char* KANJI_LETTERS = "NSJE-TU";

// The letter of a code, as the mode line and the brief listing show it.
constexpr char kanji_letter(int code) {
    return code >= KANJI_NOCONV && code < KANJI_CODE_COUNT ? KANJI_LETTERS[code] : '?';
}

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

struct KanjiState {
    int default_fileio_code = KANJI_NIL;
    int expected_code = KANJI_T;
    int input_code = KANJI_EUC;
    int display_code = KANJI_EUC;
    int to_kanji_fileio = '@';
    int to_ascii_fileio = 'J';
    int to_kanji_display = '@';
    int to_ascii_display = 'J';
    // The code of file names on the system (the locale's codeset); no
    // conversion by default.
    int name_code = KANJI_NOCONV;

    int read_code = KANJI_NIL;
    JisFinals read_finals;        // of the JIS escapes of the file being read
    int file_kanji_final = '@';   // the select characters of the file being written
    int file_ascii_final = 'J';
    bool read_comes_back = true;  // every line read so far would be written back as read
    bool read_check = true;       // off only to measure what the check costs
    KanjiOutput file_out;
    KanjiOutput display_out;
    PrivateChars private_chars;  // shared by every buffer, the keyboard and the display
    const char* read_stop = nullptr;  // why the read must stop, when it must
    KanjiInput input;
    bool input_pending = false;  // the second byte of a pair waits to be handed on
    int input_second = 0;
};

void kanji_buffer_init(Editor& ed, Buffer* bp);

// The code that the locale names: the first non-empty of the three
// variables, by the codeset after its ".": UTF-8, EUC or Shift-JIS; NIL
// for any other or none.
int kanji_locale_code(const char* lc_all, const char* lc_ctype, const char* lang);
// Gives the display, the keyboard and file names the code of the
// environment's locale, if it names one of them; a UTF-8 locale makes UTF-8
// the default file code too.
void kanji_locale_init(Editor& ed);
// Puts the three code letters and ':' on the screen; returns 4.
int kanji_mode_letters(Editor& ed, const Buffer* bp);

// File input. kanji_read_begin chooses the read code for one file read;
// kanji_read_line converts each line read, in place, to EUC and returns its
// new length (never larger), and clears read_comes_back when the line
// would not be written back in the read code as it was read. The line
// converters never look past n bytes; given `back`, they clear *back when
// writing the result back in their code would not give the bytes they
// were given (for JIS, the escapes' final bytes aside).
//
// A read that detects takes a file that holds a multi-byte character and
// is valid UTF-8 from start to end for UTF-8; kanji_read_utf8 (after
// kanji_read_begin, before the first line) tells it what the whole file
// is. A UTF-8 line takes a private pair for each character with no JIS
// X 0208 pair; when none is left, read_stop says why the read must stop.
void kanji_read_begin(Editor& ed, Buffer* bp);
bool kanji_read_detects(const Editor& ed);
void kanji_read_utf8(Editor& ed, bool file_is_utf8);
int kanji_read_line(Editor& ed, unsigned char* text, int n, Buffer* bp);
int kanji_detect(const unsigned char* text, int n);
// Given `finals`, jis_to_euc records the escapes' final bytes there and, with
// `back`, clears *back when a final differs from one met before (the writer
// uses one of each kind for the whole file).
int jis_to_euc(unsigned char* text, int n, bool* back = nullptr, JisFinals* finals = nullptr);
void sjis_to_euc(unsigned char* text, int n, bool* back = nullptr);
int utf8_to_euc(unsigned char* text, int n, PrivateChars& extra, bool* back = nullptr, bool* full = nullptr);

// The file test of UTF-8, fed the whole file in pieces.
struct Utf8FileCheck {
    Utf8Decoder decoder;
    bool multibyte = false;
    bool bad = false;

    // False once the bytes are known not to be UTF-8 (the rest need not come).
    bool feed(const unsigned char* bytes, int n);
    bool holds_utf8() const { return !bad && multibyte && decoder.need == 0; }
};

// True when the buffer can be written in its code: no other code than
// UTF-8 holds a private pair. Otherwise the echo line names the first
// line that holds one.
bool kanji_buffer_writable(Editor& ed, const Buffer* bp);
// The same test without a message: whether the buffer's code holds all its text.
bool kanji_buffer_fits_code(const KanjiState& k, const Buffer* bp);

// File output, EUC bytes in, the file's code out. kanji_file_begin starts a
// new file with no pending byte and in ASCII, with the JIS escapes the
// buffer's file used where it recorded them, else the global select
// characters. kanji_file_end_line ends a
// line: a lone first byte left pending is written as it is (after the
// return to ASCII in JIS), and JIS returns to ASCII, so that nothing
// carries over the line end. kanji_file_write_line writes a whole line's
// bytes as kanji_file_putc would, one by one.
void kanji_file_begin(Editor& ed, const Buffer* bp = nullptr);
void kanji_file_putc(Editor& ed, int c, std::FILE* stream, int code);
void kanji_file_shift(Editor& ed, std::FILE* stream, int on);
void kanji_file_write_line(Editor& ed, const unsigned char* text, int n, std::FILE* stream, int code);
void kanji_file_end_line(Editor& ed, std::FILE* stream, int code);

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
