// Kanji codes of files: detection while reading, the in-place line
// converters to EUC, and the output conversion of the file writer.
#include <cstdio>

#include "core/editor.h"
#include "japanese/kanji.h"
#include "japanese/kanji_output.h"

namespace qe {

namespace {

constexpr int ESC = 0x1b;

}  // namespace

namespace {

// Most lines of most files have neither 8-bit bytes nor ESC; one pass that
// the compiler can vectorise finds them.
bool plain_ascii(const unsigned char* text, int n) {
    unsigned bits = 0;
    bool esc = false;
    for (int i = 0; i < n; ++i) {
        bits |= text[i];
        esc |= text[i] == ESC;
    }
    return !(bits & 0x80) && !esc;
}

}  // namespace

int kanji_detect(const unsigned char* text, int n) {
    if (plain_ascii(text, n - 1)) return KANJI_NIL;
    bool eight_bit = false;
    int i = 0;
    // The last byte is never taken as a first byte: it has no partner here.
    while (i < n - 1) {
        int c = text[i++];
        if (c == ESC && text[i] == '$' && !eight_bit) return KANJI_JIS;
        if (c < 0x80) continue;
        eight_bit = true;
        if (c <= 0x9f) return KANJI_SJIS;
        if (c < 0xe0 || c > 0xef) return KANJI_EUC;
        int d = text[i++];  // exists: c stood before the last byte
        if (d <= 0xa0) return KANJI_SJIS;
        if (d > 0xfc) return KANJI_EUC;
        // A pair that is valid in both codes decides nothing.
    }
    return eight_bit ? KANJI_EUC : KANJI_NIL;
}

int jis_to_euc(unsigned char* text, int n) {
    int r = 0;
    int w = 0;
    bool kanji = false;  // every line starts in ASCII
    while (r < n) {
        int c = text[r];
        if (c == ESC && r + 2 < n) {
            int b = text[r + 1];
            int f = text[r + 2];
            if (b == '$' && (f == '@' || f == 'B')) {
                kanji = true;
                r += 3;
                continue;
            }
            if (b == '(' && (f == 'B' || f == 'J' || f == 'H')) {
                kanji = false;
                r += 3;
                continue;
            }
        }
        if (kanji && c != ESC && r + 1 < n) {
            text[w++] = static_cast<unsigned char>(c | 0x80);
            text[w++] = static_cast<unsigned char>(text[r + 1] | 0x80);
            r += 2;
            continue;
        }
        // ASCII, an unknown escape, or a lone last byte of a kanji run.
        text[w++] = static_cast<unsigned char>(c);
        ++r;
    }
    return w;
}

void sjis_to_euc(unsigned char* text, int n) {
    for (int i = 0; i < n; ++i) {
        // A lead byte that ends the line has no partner and stays as it is.
        if (!sjis_lead(text[i]) || i + 1 >= n) continue;
        int e1, e2;
        sjis_to_euc_pair(text[i], text[i + 1], &e1, &e2);
        text[i] = static_cast<unsigned char>(e1);
        text[++i] = static_cast<unsigned char>(e2);
    }
}

void kanji_read_begin(Editor& ed, Buffer* bp) {
    KanjiState& k = ed.kanji;
    k.read_code = k.expected_code;
    if (k.read_code == KANJI_T)
        k.read_code = KANJI_NIL;
    else if (k.read_code == KANJI_NIL && bp)
        k.read_code = bp->kanji_code;
}

int kanji_read_line(Editor& ed, unsigned char* text, int n, Buffer* bp) {
    KanjiState& k = ed.kanji;
    if (k.read_code == KANJI_NIL) {
        k.read_code = kanji_detect(text, n);
        if (k.read_code == KANJI_NIL) return n;
    }
    if (k.read_code == KANJI_JIS)
        n = jis_to_euc(text, n);
    else if (k.read_code == KANJI_SJIS)
        sjis_to_euc(text, n);
    if (bp && bp->kanji_code == KANJI_NIL) bp->kanji_code = static_cast<int8_t>(k.read_code);
    return n;
}

namespace {

KanjiSelect file_select(const KanjiState& k) { return {k.to_kanji_fileio, k.to_ascii_fileio}; }

auto file_sink(std::FILE* stream) {
    return [stream](int c) { putc_unlocked(c, stream); };
}

}  // namespace

void kanji_file_begin(Editor& ed) { ed.kanji.file_out = KanjiOutput{}; }

void kanji_file_putc(Editor& ed, int c, std::FILE* stream, int code) {
    KanjiState& k = ed.kanji;
    kanji_output_byte(k.file_out, code, file_select(k), c, file_sink(stream));
}

void kanji_file_shift(Editor& ed, std::FILE* stream, int on) {
    KanjiState& k = ed.kanji;
    kanji_output_escape(k.file_out, on ? 1 : 0, file_select(k), file_sink(stream));
}

void kanji_file_write_line(Editor& ed, const unsigned char* text, int n, std::FILE* stream, int code) {
    KanjiState& k = ed.kanji;
    KanjiOutput& out = k.file_out;
    if (out.pending) {
        // Left by kanji_file_putc: go on byte by byte.
        for (int i = 0; i < n; ++i) kanji_file_putc(ed, text[i], stream, code);
        return;
    }
    if (code != KANJI_SJIS && code != KANJI_JIS) {
        // Every other code passes the bytes unchanged, a lone first byte at
        // the end included, so the line goes out as it stands.
        fwrite_unlocked(text, 1, static_cast<std::size_t>(n), stream);
        return;
    }
    // Character by character, as kanji_file_putc would do byte by byte.
    KanjiSelect sel = file_select(k);
    auto put = file_sink(stream);
    int i = 0;
    while (i < n) {
        int c = text[i];
        if (!chars::is_kanji(c)) {
            kanji_output_single(out, code, sel, c, put);
            ++i;
        } else if (i + 1 < n) {
            kanji_output_pair(out, code, sel, c, text[i + 1], put);
            i += 2;
        } else {
            out.pending = c;  // a lone first byte waits for the line end
            ++i;
        }
    }
}

void kanji_file_end_line(Editor& ed, std::FILE* stream, int code) {
    KanjiOutput& out = ed.kanji.file_out;
    if (code == KANJI_JIS) kanji_file_shift(ed, stream, 0);
    if (out.pending) {
        putc_unlocked(out.pending, stream);
        out.pending = 0;
    }
}

}  // namespace qe
