// The commands that show and change the kanji code settings.
#pragma once

namespace qe {

struct Editor;

// The long name of a code ("Shift-JIS"), as the listings show it.
const char* kanji_long_name(int code);

int change_default_fileio_code(Editor& ed, int flags, int count);
int set_default_fileio_code(Editor& ed, int flags, int count);
int change_fileio_code(Editor& ed, int flags, int count);
int set_kanji_fileio_code(Editor& ed, int flags, int count);
int set_kanji_expected_code(Editor& ed, int flags, int count);
int change_input_code(Editor& ed, int flags, int count);
int set_kanji_input_code(Editor& ed, int flags, int count);
int change_display_code(Editor& ed, int flags, int count);
int set_kanji_display_code(Editor& ed, int flags, int count);
int set_to_kanji_fileio(Editor& ed, int flags, int count);
int set_to_ascii_fileio(Editor& ed, int flags, int count);
int set_to_kanji_display(Editor& ed, int flags, int count);
int set_to_ascii_display(Editor& ed, int flags, int count);
int list_kanji_codes(Editor& ed, int flags, int count);
int list_kanji_codes_briefly(Editor& ed, int flags, int count);

}  // namespace qe
