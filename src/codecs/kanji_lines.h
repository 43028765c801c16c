// The line codecs of files. The decoders convert one line in place to EUC
// and never look past its n bytes; given `back`, they clear *back when
// encoding the result again in their code would not give the bytes they
// were given (for JIS, the escapes' final bytes aside). The encoders write
// a line of EUC in a file's code.
#pragma once

#include <cstdio>

#include "codecs/kanji_codes.h"
#include "codecs/kanji_output.h"
#include "codecs/private_chars.h"
#include "codecs/unicode.h"

namespace qe {

// The code a line shows: JIS for ESC "$" before any 8-bit byte, Shift-JIS
// or EUC by the first 8-bit bytes that tell them apart, NIL when nothing
// tells. The last byte is never taken as a first byte.
int kanji_detect(const unsigned char* text, int n);
// Given `finals`, jis_to_euc records the escapes' final bytes there and, with
// `back`, clears *back when a final differs from one met before (the writer
// uses one of each kind for the whole file).
int jis_to_euc(unsigned char* text, int n, bool* back = nullptr, JisFinals* finals = nullptr);
// The converters on one way of converting, for tests that hold them
// against each other: Fast is the one the file reader takes (the best the
// processor has); Portable for JIS the same masks packed a byte at a
// time, for Shift-JIS steps of 16 bytes; Steps (JIS only) the converter of
// one step per character.
enum class LinePath { Fast, Portable, Steps };
int jis_to_euc_on(LinePath path, unsigned char* text, int n, bool* back, JisFinals* finals);
void sjis_to_euc_on(LinePath path, unsigned char* text, int n, bool* back);
void sjis_to_euc(unsigned char* text, int n, bool* back = nullptr);
// A character with no JIS X 0208 pair takes a private pair from `extra`;
// when none is left, *full is set and the rest of the line stays as read.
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

// Writes a line of EUC to `stream` in `code`, as the step of one byte
// (kanji_output_byte) would, with whole runs at a time. A lone first byte
// at the end waits in out.pending; kanji_encode_line_end ends the line: in
// JIS back to ASCII, then the waiting byte as it is, so that nothing
// carries over the line end.
void kanji_encode_line(KanjiOutput& out, int code, KanjiSelect sel, const unsigned char* text, int n,
                       std::FILE* stream);
void kanji_encode_line_end(KanjiOutput& out, int code, KanjiSelect sel, std::FILE* stream);

}  // namespace qe
