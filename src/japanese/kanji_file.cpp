// Kanji codes of files at the editor's level: the read code of a file
// being read and the buffer's code, the file writer's state, and whether a
// buffer's code holds its text. The line codecs are in codecs/kanji_lines.h.
#include <cstdio>
#include <cstring>

#include "codecs/chars.h"
#include "codecs/kanji_lines.h"
#include "codecs/kanji_output.h"
#include "core/editor.h"
#include "display/echo.h"
#include "japanese/kanji.h"
#include "japanese/kanji_commands.h"
#include "text/line.h"

namespace qe {

void kanji_buffer_init(Editor& ed, Buffer* bp) {
    bp->kanji_code = static_cast<int8_t>(ed.kanji.default_fileio_code);
    bp->kanji_code_default = kanji_default_yields_to_read(bp->kanji_code);
}

// The read code is picked by precedence: an expected code wins, KANJI_T forces detection even when
// the buffer has a code of its own, and KANJI_NIL takes the buffer's code unless that is only a
// default. What is still KANJI_NIL afterwards is left for kanji_read_line to detect. bp may be
// null.
void kanji_read_begin(Editor& ed, Buffer* bp) {
    KanjiState& k = ed.kanji;
    k.read_code = k.expected_code;
    k.read_finals = JisFinals{};
    k.read_comes_back = true;
    k.read_stop = nullptr;
    if (k.read_code == KANJI_T)
        k.read_code = KANJI_NIL;
    else if (k.read_code == KANJI_NIL && bp && !bp->kanji_code_default)
        k.read_code = bp->kanji_code;
}

bool kanji_read_detects(const Editor& ed) { return ed.kanji.read_code == KANJI_NIL; }

bool kanji_read_shrinks(const Editor& ed) { return ed.kanji.read_code == KANJI_JIS || ed.kanji.read_code == KANJI_UTF8; }

// Acts only while the code is undecided, so it has to run after kanji_read_begin, which would
// overwrite its choice, and it leaves an expected code or the buffer's own code alone.
void kanji_read_utf8(Editor& ed, bool file_is_utf8) {
    KanjiState& k = ed.kanji;
    if (k.read_code == KANJI_NIL && file_is_utf8) k.read_code = KANJI_UTF8;
}

int kanji_read_line(Editor& ed, unsigned char* text, int n, Buffer* bp) { return kanji_read_line(ed, text, n, text, bp); }

// Converts one line into dst and returns its length there. The first line whose code can be
// detected settles read_code, and later lines use it without detecting again. dst may equal text,
// but must not overlap it otherwise, because unconverted lines are copied with memcpy.
int kanji_read_line(Editor& ed, const unsigned char* text, int n, unsigned char* dst, Buffer* bp) {
    KanjiState& k = ed.kanji;
    auto as_read = [&] {
        if (dst != text) std::memcpy(dst, text, static_cast<std::size_t>(n));
        return n;
    };
    if (k.read_code == KANJI_NIL) {
        k.read_code = kanji_detect(text, n);
        if (k.read_code == KANJI_NIL) return as_read();
    }
    // Lines read before the code was decided pass unchanged: only the
    // converted ones can fail to come back.
    const KanjiCodeRow* row = kanji_code_row(k.read_code);
    if (row && row->decode) {
        LineDecode d{k.read_check ? &k.read_comes_back : nullptr, &k.read_finals, &k.private_chars};
        n = row->decode(text, n, dst, d);
        if (d.full) k.read_stop = "No pair left for a character";
    } else {
        as_read();
    }
    // The buffer adopts the code at the first line where it is known. Clearing the flag keeps
    // later lines from setting it again; an undecided line has already returned above and leaves
    // the buffer alone.
    if (bp && (bp->kanji_code == KANJI_NIL || bp->kanji_code_default)) {
        bp->kanji_code = static_cast<int8_t>(k.read_code);
        bp->kanji_code_default = false;
    }
    return n;
}

namespace {

KanjiSelect file_select(const KanjiState& k) { return {k.file_kanji_final, k.file_ascii_final, false, &k.private_chars}; }

auto file_sink(std::FILE* stream) {
    return [stream](int c) { putc_unlocked(c, stream); };
}

}  // namespace

// Must run before the first byte of each file, so that no waiting byte or shift state carries over
// from the file before. A nonzero final byte in the buffer overrides the editor's setting, and
// file_select uses the choice for the whole file.
void kanji_file_begin(Editor& ed, const Buffer* bp) {
    KanjiState& k = ed.kanji;
    k.file_out = KanjiOutput{};
    k.file_kanji_final = bp && bp->jis_kanji_final ? bp->jis_kanji_final : k.to_kanji_fileio;
    k.file_ascii_final = bp && bp->jis_ascii_final ? bp->jis_ascii_final : k.to_ascii_fileio;
}

void kanji_file_putc(Editor& ed, int c, std::FILE* stream, int code) {
    KanjiState& k = ed.kanji;
    kanji_output_byte(k.file_out, code, file_select(k), c, file_sink(stream));
}

void kanji_file_shift(Editor& ed, std::FILE* stream, int on) {
    KanjiState& k = ed.kanji;
    kanji_output_escape(k.file_out, on ? 1 : 0, file_select(k), file_sink(stream));
}

// A first byte left waiting by kanji_file_putc forces the encoder path even for a code that keeps
// bytes as they are; a direct write would put this line ahead of that byte.
void kanji_file_write_line(Editor& ed, const unsigned char* text, int n, std::FILE* stream, int code) {
    KanjiState& k = ed.kanji;
    // A code that keeps the bytes as they are: the line as it stands.
    if (!k.file_out.pending && !output_row(code).encode_line) {
        fwrite_unlocked(text, 1, static_cast<std::size_t>(n), stream);
        return;
    }
    kanji_encode_line(k.file_out, code, file_select(k), text, n, stream);
}

void kanji_file_end_line(Editor& ed, std::FILE* stream, int code) {
    KanjiState& k = ed.kanji;
    if (!k.file_out.pending && !output_row(code).shifts) return;  // nothing waits
    kanji_encode_line_end(k.file_out, code, file_select(k), stream);
}

namespace {

// The line number (from 1) of the first line that holds a private pair, 0
// when none does.
int line_with_private_pair(const KanjiState& k, const Buffer* bp) {
    if (k.private_chars.chars.empty()) return 0;
    int number = 1;
    for (const Line* lp = bp->first_line(); lp != bp->header; lp = lp->fwd, ++number) {
        // The bound leaves out a first byte at the line's end, which has no partner. The extra ++i
        // steps over the second byte: without it, A4 A2 A4 A4 could also be tested as the pair A2
        // A4.
        for (int i = 0; i + 1 < lp->used(); ++i) {
            if (!chars::is_kanji(lp->text[i])) continue;
            if (private_char(k.private_chars, lp->text[i], lp->text[i + 1])) return number;
            ++i;
        }
    }
    return 0;
}

}  // namespace

bool kanji_buffer_fits_code(const KanjiState& k, const Buffer* bp) {
    return output_row(bp->kanji_code).holds_any || line_with_private_pair(k, bp) == 0;
}

bool kanji_buffer_writable(Editor& ed, const Buffer* bp) {
    // Such a code needs no scan of the buffer. Otherwise the scan stops at the first private pair,
    // so the message names only that line.
    if (output_row(bp->kanji_code).holds_any) return true;
    int line = line_with_private_pair(ed.kanji, bp);
    if (line == 0) return true;
    echo_print(ed, "Line %d holds a character that %s cannot hold; not written", line,
               kanji_long_name(bp->kanji_code));
    return false;
}

}  // namespace qe
