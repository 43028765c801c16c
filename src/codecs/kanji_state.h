// The kanji settings and the state of the conversions between bytes: a
// plain record that the editor holds and the conversions take.
#pragma once

#include "codecs/kanji_codes.h"
#include "codecs/kanji_input.h"
#include "codecs/private_chars.h"

namespace qe {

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

// The code that the locale names: the first non-empty of the three
// variables, by the codeset after its ".": UTF-8, EUC or Shift-JIS; NIL
// for any other or none.
int kanji_locale_code(const char* lc_all, const char* lc_ctype, const char* lang);
// Gives the display, the keyboard and file names the code of the
// environment's locale, if it names one of them; a UTF-8 locale makes UTF-8
// the default file code too.
void kanji_locale_init(KanjiState& k);

}  // namespace qe
