// The line codecs of files: detection, the UTF-8 line decoder and the
// file test of UTF-8, and the line encoders from EUC (the JIS and Shift-JIS
// decoders are in jis_lines.cpp and sjis_lines.cpp).
#include "codecs/kanji_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "codecs/chars.h"
#include "codecs/kanji_output.h"
#include "codecs/line_vectors.h"
#include "codecs/unicode.h"

namespace qe {

namespace {

constexpr int ESC = 0x1b;

// Most lines of most files have neither 8-bit bytes nor ESC. They are found
// eight bytes at a time: a word has an 8-bit byte when a high bit is set,
// and an ESC when the word XOR ESC in every byte has a zero byte.
bool plain_ascii(const unsigned char* text, int n) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    constexpr std::uint64_t escs = ones * ESC;
    auto marks = [&](int at) {
        std::uint64_t w;
        std::memcpy(&w, text + at, sizeof w);
        std::uint64_t x = w ^ escs;
        return (w | ((x - ones) & ~x)) & highs;
    };
    int i = 0;
    for (; i + 32 <= n; i += 32)
        if (marks(i) | marks(i + 8) | marks(i + 16) | marks(i + 24)) return false;
    for (; i + 8 <= n; i += 8)
        if (marks(i)) return false;
    for (; i < n; ++i)
        if (text[i] >= 0x80 || text[i] == ESC) return false;
    return true;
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

namespace {

// Eight bytes at a time while they are all ASCII: most of most files. A
// 7-bit file is all ASCII, so whole blocks of 64 bytes are tested first,
// their words ORed together, with no branch between the words.
int ascii_run(const unsigned char* text, int n) {
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        uint64_t w[8];
        std::memcpy(w, text + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) & 0x8080808080808080ULL) break;
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        if (w & 0x8080808080808080ULL) break;
    }
    while (i < n && text[i] < 0x80) ++i;
    return i;
}

}  // namespace

bool Utf8FileCheck::feed(const unsigned char* bytes, int n) {
    int i = 0;
    // A sequence that the end of a piece cuts goes on byte by byte.
    auto step = [&] {
        Utf8Step s = utf8_step(decoder, bytes[i++]);
        if (s == Utf8Step::Bad || s == Utf8Step::BadRetry) bad = true;
        else if (s == Utf8Step::Char && decoder.cp >= 0x80) multibyte = true;
    };
    while (decoder.need > 0 && i < n && !bad) step();
    while (i < n && !bad) {
        unsigned c = bytes[i];
        if (c < 0x80) {
            i += ascii_run(bytes + i, n - i);
            continue;
        }
        if (n - i < 4) {
            while (i < n && !bad) step();
            break;
        }
        multibyte = true;
        if ((c & 0xf0) == 0xe0) {
            // Three bytes, as most Japanese characters are.
            unsigned b1 = bytes[i + 1], b2 = bytes[i + 2];
            bad = ((b1 & 0xc0) != 0x80) | ((b2 & 0xc0) != 0x80) | (c == 0xe0 && b1 < 0xa0) | (c == 0xed && b1 > 0x9f);
            i += 3;
            continue;
        }
        uint32_t cp;
        int len = utf8_char(bytes + i, n - i, &cp);
        bad = len == 0;
        i += len;
    }
    return !bad;
}

int utf8_to_euc(unsigned char* text, int n, PrivateChars& extra, bool* back, bool* full) {
    const uint16_t* table = jis_pair_table();
    int r = 0;
    int w = 0;
    while (r < n) {
        unsigned c = text[r];
        if (c < 0x80) {
            text[w++] = text[r++];
            continue;
        }
        if (c >= 0xe1 && c <= 0xef && c != 0xed && r + 2 < n) {
            // Three bytes, as most Japanese characters are: with these
            // first bytes every two continuation bytes make a shortest
            // form that is no surrogate.
            unsigned b1 = text[r + 1], b2 = text[r + 2];
            if (((b1 & 0xc0) == 0x80) & ((b2 & 0xc0) == 0x80)) {
                uint16_t pair = table[(c & 0x0f) << 12 | (b1 & 0x3f) << 6 | (b2 & 0x3f)];
                if (pair) {
                    text[w++] = static_cast<unsigned char>(pair >> 8);
                    text[w++] = static_cast<unsigned char>(pair & 0xff);
                    r += 3;
                    continue;
                }
            }
        }
        uint32_t cp;
        int len = utf8_char(text + r, n - r, &cp);
        int e1 = 0, e2 = 0;
        if (len >= 2 && cp <= 0xffff && table[cp]) {
            e1 = table[cp] >> 8;
            e2 = table[cp] & 0xff;
        } else if (len >= 2 && !private_pair(extra, cp, &e1, &e2)) {
            // No pair left: the rest of the line stays as it was read.
            if (full) *full = true;
            len = 0;
        }
        if (len < 2) {
            // No character here: the byte stays. The writer would take one
            // of 0xA1..0xFE with the byte after it for a pair.
            if (back && chars::is_kanji(text[r])) *back = false;
            if (full && *full) {
                if (back) *back = false;
                std::memmove(text + w, text + r, static_cast<std::size_t>(n - r));
                return w + n - r;
            }
            text[w++] = text[r++];
            continue;
        }
        text[w++] = static_cast<unsigned char>(e1);
        text[w++] = static_cast<unsigned char>(e2);
        r += len;
    }
    return w;
}

int decode_utf8_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d) {
    if (dst != text) std::memcpy(dst, text, static_cast<std::size_t>(n));
    return utf8_to_euc(dst, n, *d.extra, d.back, &d.full);
}

// A line in UTF-8, gathered in pieces for fwrite: the file writer's step
// for each pair, without a call per byte. Runs of ASCII go eight bytes at a
// time, and a pair of JIS X 0208 by table (its characters are at most three
// bytes long).
void encode_utf8_line(KanjiOutput& file_out, const KanjiSelect& sel, const unsigned char* text, int n,
                      std::FILE* stream) {
    constexpr int ROOM = 4096;
    unsigned char out[ROOM + 16];
    const uint32_t* table = jis_utf8_table();
    int o = 0;
    int i = 0;
    auto put = [&](int c) { out[o++] = static_cast<unsigned char>(c); };
    while (i < n) {
        if (o >= ROOM) {
            fwrite_unlocked(out, 1, static_cast<std::size_t>(o), stream);
            o = 0;
        }
        if (i + 8 <= n && line_vectors::ascii8(text + i)) {
            std::memcpy(out + o, text + i, 8);
            o += 8;
            i += 8;
            continue;
        }
        int c = text[i];
        if (!chars::is_kanji(c)) {
            put(c);
            ++i;
        } else if (i + 1 < n) {
            unsigned row = static_cast<unsigned>(c - 0xa1);
            unsigned col = static_cast<unsigned>(text[i + 1] - 0xa1);
            uint32_t u = row < 94 && col < 94 ? table[row * 94 + col] : 0;
            if (u) {
                out[o] = static_cast<unsigned char>(u);
                out[o + 1] = static_cast<unsigned char>(u >> 8);
                out[o + 2] = static_cast<unsigned char>(u >> 16);  // one past the end for two bytes
                o += static_cast<int>(u >> 24);
            } else {
                utf8_output_pair(sel, c, text[i + 1], put);
            }
            i += 2;
        } else {
            file_out.pending = c;  // a lone first byte waits for the line end
            ++i;
        }
    }
    fwrite_unlocked(out, 1, static_cast<std::size_t>(o), stream);
}

namespace {

// The Shift-JIS form of an EUC pair by table: the first byte depends on the
// EUC first byte alone, the second on the EUC second byte and the parity of
// the first.
struct EucToSjis {
    std::array<unsigned char, 256> first{};
    std::array<unsigned char, 512> second{};  // [(first & 1) * 256 + second]
};

constexpr EucToSjis make_euc_to_sjis() {
    EucToSjis t{};
    for (int c = 0; c < 256; ++c) {
        int s1 = 0, s2 = 0;
        euc_to_sjis(c, 0xa1, &s1, &s2);
        t.first[c] = static_cast<unsigned char>(s1);
        for (int odd = 0; odd < 2; ++odd) {
            euc_to_sjis(0xb0 + odd, c, &s1, &s2);
            t.second[odd * 256 + c] = static_cast<unsigned char>(s2);
        }
    }
    return t;
}

constexpr EucToSjis euc_sjis = make_euc_to_sjis();

constexpr bool euc_sjis_agrees() {
    for (int c = 0; c < 256; ++c) {
        for (int d = 0; d < 256; ++d) {
            int s1 = 0, s2 = 0;
            euc_to_sjis(c, d, &s1, &s2);
            if (euc_sjis.first[c] != s1 || euc_sjis.second[(c & 1) * 256 + d] != s2) return false;
        }
    }
    return true;
}
static_assert(euc_sjis_agrees());

}  // namespace

// A line in Shift-JIS, as the byte-by-byte step gives it: every byte of
// 0xA1..0xFE with a byte after it is a pair, every other byte goes out as it
// is, and a first byte that ends the line waits for the line end.
void encode_sjis_line(KanjiOutput& out, const KanjiSelect&, const unsigned char* text, int n, std::FILE* stream) {
    constexpr int ROOM = 4096;
    unsigned char piece[ROOM + 16];
    int o = 0;
    int i = 0;
    while (i + 1 < n) {
        if (o >= ROOM) {
            fwrite_unlocked(piece, 1, static_cast<std::size_t>(o), stream);
            o = 0;
        }
        if (i + 8 <= n && line_vectors::ascii8(text + i)) {
            std::memcpy(piece + o, text + i, 8);
            o += 8;
            i += 8;
            continue;
        }
        unsigned c = text[i];
        unsigned d = text[i + 1];
        unsigned pair = chars::is_kanji(static_cast<int>(c)) ? 1 : 0;
        unsigned s1 = euc_sjis.first[c];
        unsigned s2 = euc_sjis.second[(c & 1) * 256 + d];
        piece[o] = static_cast<unsigned char>(pair ? s1 : c);
        piece[o + 1] = static_cast<unsigned char>(s2);  // overwritten when c was alone
        o += 1 + static_cast<int>(pair);
        i += 1 + static_cast<int>(pair);
    }
    if (i < n) {
        if (chars::is_kanji(text[i]))
            out.pending = text[i];
        else
            piece[o++] = text[i];
    }
    fwrite_unlocked(piece, 1, static_cast<std::size_t>(o), stream);
}

// Character by character, as the step of one byte would go for a file.
// The converted bytes gather in a piece that goes out in one write; a
// character gives at most 5 bytes (an escape and a pair).
void encode_jis_line(KanjiOutput& out, const KanjiSelect& sel, const unsigned char* text, int n, std::FILE* stream) {
    unsigned char piece[4096];
    std::size_t used = 0;
    auto put = [&](int c) { piece[used++] = static_cast<unsigned char>(c); };
    int i = 0;
    while (i < n) {
        if (used > sizeof piece - 8) {
            fwrite_unlocked(piece, 1, used, stream);
            used = 0;
        }
        int c = text[i];
        if (!chars::is_kanji(c)) {
            kanji_output_escape(out, 0, sel, put);
            put(c);
            ++i;
        } else if (i + 1 < n) {
            kanji_output_escape(out, 1, sel, put);
            put(c & 0x7f);
            put(text[i + 1] & 0x7f);
            i += 2;
        } else {
            out.pending = c;  // a lone first byte waits for the line end
            ++i;
        }
    }
    fwrite_unlocked(piece, 1, used, stream);
}

void kanji_encode_line(KanjiOutput& out, int code, KanjiSelect sel, const unsigned char* text, int n,
                       std::FILE* stream) {
    auto sink = [stream](int c) { putc_unlocked(c, stream); };
    if (out.pending) {
        // Left by a step of one byte: go on byte by byte.
        for (int i = 0; i < n; ++i) kanji_output_byte(out, code, sel, text[i], sink);
        return;
    }
    const KanjiCodeRow& row = output_row(code);
    if (row.encode_line)
        row.encode_line(out, sel, text, n, stream);
    else
        fwrite_unlocked(text, 1, static_cast<std::size_t>(n), stream);  // a lone first byte at the end too
}

void kanji_encode_line_end(KanjiOutput& out, int code, KanjiSelect sel, std::FILE* stream) {
    auto sink = [stream](int c) { putc_unlocked(c, stream); };
    if (output_row(code).shifts) kanji_output_escape(out, 0, sel, sink);
    if (out.pending) {
        putc_unlocked(out.pending, stream);
        out.pending = 0;
    }
}

}  // namespace qe
