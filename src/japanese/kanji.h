// Kanji codes at the editor's level: the reading and writing of a
// buffer's file through the line codecs of codecs/kanji_lines.h. The
// terminal's conversions are in display/terminal_codes.h.
#pragma once

#include <cstdio>

#include "codecs/kanji_codes.h"
#include "codecs/kanji_state.h"

namespace qe {

struct Editor;
struct Buffer;

// Gives a new buffer the default file code (the editor's buffer_made hook).
void kanji_buffer_init(Editor& ed, Buffer* bp);

// File input. kanji_read_begin chooses the read code for one file read;
// kanji_read_line converts each line read, in place or into dst (room for
// its n bytes), to EUC and returns its new length (never larger), and
// clears read_comes_back when the line would not be written back in the
// read code as it was read.
//
// A read that detects takes a file that holds a multi-byte character and
// is valid UTF-8 from start to end for UTF-8; kanji_read_utf8 (after
// kanji_read_begin, before the first line) tells it what the whole file
// is. A UTF-8 line takes a private pair for each character with no JIS
// X 0208 pair; when none is left, read_stop says why the read must stop.
void kanji_read_begin(Editor& ed, Buffer* bp);
bool kanji_read_detects(const Editor& ed);
// Whether the read code (once decided) makes lines shorter: JIS drops its
// escapes, UTF-8 has three bytes for most pairs.
bool kanji_read_shrinks(const Editor& ed);
void kanji_read_utf8(Editor& ed, bool file_is_utf8);
int kanji_read_line(Editor& ed, unsigned char* text, int n, Buffer* bp);
int kanji_read_line(Editor& ed, const unsigned char* text, int n, unsigned char* dst, Buffer* bp);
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

}  // namespace qe
