// The line codecs of files: detection, the in-place line decoders to EUC,
// the file test of UTF-8, and the line encoders from EUC.
#include "codecs/kanji_lines.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "codecs/chars.h"
#include "codecs/kanji_output.h"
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

// Whether a JIS escape that the reader takes would be written again: the
// writer puts one only where the shift changes, just before a character of
// the new shift (or, for ASCII, at the line end). Its final byte comes back
// when the file uses one of each kind (see record_final).
constexpr bool escape_comes_back(bool kanji_in, bool kanji_now, bool after_escape) {
    return kanji_in != kanji_now && !after_escape;
}

// The JIS line converter; with Check it also clears *back when the file
// writer would not give these bytes back from the result.
// Records an escape's final byte; false when another final of its kind was
// met before.
bool record_final(int& seen, int f) {
    if (seen == 0) seen = f;
    return seen == f;
}

// Converts the JIS pairs of text to EUC eight bytes at a time, writing them
// at out (which lies at most at text), while the eight bytes are all of
// 0x21..0x7E. Returns how many bytes it took.
int kanji_pairs8(const unsigned char* text, int n, unsigned char* out) {
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highs = 0x8080808080808080ULL;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        // With no high bit set, adding 0x5F gives one in every byte of
        // 0x21 and above, and adding 1 in every byte of 0x7F.
        if ((w & highs) || ((w + ones * 0x5f) & highs) != highs || ((w + ones) & highs)) break;
        w |= highs;
        std::memcpy(out + i, &w, 8);
    }
    return i;
}

template <bool Check>
int jis_line(unsigned char* text, int n, bool* back, JisFinals* finals) {
    int r = 0;
    int w = 0;
    bool kanji = false;  // every line starts in ASCII
    bool same = true;
    bool after_escape = false;
    while (r < n) {
        if (kanji) {
            // Four pairs at a time while every byte is one of 0x21..0x7E:
            // no escape among them, and each pair comes back.
            int k = kanji_pairs8(text + r, n - r, text + w);
            if (k) {
                r += k;
                w += k;
                after_escape = false;
                if (r >= n) break;
            }
        }
        int c = text[r];
        if (c == ESC && r + 2 < n) {
            int b = text[r + 1];
            int f = text[r + 2];
            bool kanji_in = b == '$' && jis_kanji_final(f);
            bool ascii_in = b == '(' && jis_ascii_final(f);
            if (kanji_in || ascii_in) {
                if constexpr (Check) same &= escape_comes_back(kanji_in, kanji, after_escape);
                if (finals && !record_final(kanji_in ? finals->kanji : finals->ascii, f)) {
                    finals->mixed = true;
                    if constexpr (Check) same = false;
                }
                kanji = kanji_in;
                after_escape = true;
                r += 3;
                continue;
            }
        }
        after_escape = false;
        if (kanji && c != ESC && r + 1 < n) {
            int d = text[r + 1];
            // The writer clears bit 7 of both bytes again, and pairs only
            // a first byte of 0xA1..0xFE.
            if constexpr (Check) same &= (static_cast<unsigned>(c - 0x21) < 0x5e) & (d < 0x80);
            text[w++] = static_cast<unsigned char>(c | 0x80);
            text[w++] = static_cast<unsigned char>(d | 0x80);
            r += 2;
            continue;
        }
        // ASCII, an unknown escape, or a lone last byte of a kanji run. The
        // writer would end the kanji run before it, and would take a byte
        // of 0xA1..0xFE with another after it for the first of a pair.
        if constexpr (Check) same &= !kanji && (!chars::is_kanji(c) || r + 1 == n);
        text[w++] = static_cast<unsigned char>(c);
        ++r;
    }
    // The writer ends every line in ASCII.
    if constexpr (Check) {
        if (!same || kanji) *back = false;
    }
    return w;
}

#if defined(__SSE2__)
// Lines up to this long are taken by bit masks (see JisRunFinder).
constexpr int JIS_MASK_LINE = 4096;
constexpr int JIS_MASK_WORDS = JIS_MASK_LINE / 64;
constexpr uint64_t EVEN_BITS = 0x5555555555555555ULL;

// The bits of x that are ones, one byte each: 0x80 in byte i for bit i.
constexpr std::array<uint64_t, 256> make_high_bytes() {
    std::array<uint64_t, 256> t{};
    for (int m = 0; m < 256; ++m)
        for (int i = 0; i < 8; ++i)
            if (m >> i & 1) t[m] |= uint64_t{0x80} << (8 * i);
    return t;
}
constexpr std::array<uint64_t, 256> high_bytes = make_high_bytes();

// For each 8-bit mask, the places of its ones, in order (the shuffle that
// packs the bytes it keeps), and how many there are.
struct PackTable {
    std::array<uint64_t, 256> index{};
    std::array<unsigned char, 256> count{};
};

constexpr PackTable make_pack_table() {
    PackTable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int i = 0; i < 8; ++i)
            if (m >> i & 1) t.index[m] |= static_cast<uint64_t>(i) << (8 * k++);
        t.count[m] = static_cast<unsigned char>(k);
    }
    return t;
}
constexpr PackTable pack_table = make_pack_table();

// What a JIS line is, as bits of its bytes (64 a word): the bytes that
// stay in the EUC line (all but the escapes) and the ones that take bit 7
// (the kanji runs).
struct JisLineBits {
    uint64_t keep[JIS_MASK_WORDS];
    uint64_t high[JIS_MASK_WORDS];
};

// 16 bytes of a line of n (at least 16) from `at`, and the two 16 after
// the next byte and the one after that, never reading past the line: the
// bytes past its end are zeros. From 16 bytes before the end they come
// from the 16 that end the line, moved down by `drop` (at most 15), which
// the caller does to their masks.
struct JisStep {
    __m128i x0, x1, x2;
    int drop = 0;

    JisStep(const unsigned char* text, int n, int at) {
        if (at + 16 <= n) {
            x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            x1 = at + 17 <= n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 1)) : _mm_srli_si128(x0, 1);
            x2 = at + 18 <= n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 2)) : _mm_srli_si128(x1, 1);
        } else {
            x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
            x1 = _mm_srli_si128(x0, 1);
            x2 = _mm_srli_si128(x0, 2);
            drop = at - (n - 16);
        }
    }
};

inline uint64_t bits16(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// The bits of the bytes of one word of a JIS line: ESC, the two escapes
// the line may use, and with the check the bytes that are no kanji byte
// (outside 0x21..0x7E) and the 8-bit ones.
struct JisWordMasks {
    uint64_t esc = 0, kanji_in = 0, ascii_in = 0, no_pair = 0, eight = 0;
};

// The escapes a line may use: the ones the file has used so far, or before
// any, the writer's defaults. A line with another goes step by step, which
// records it.
struct JisExpected {
    int kanji_final;
    int ascii_final;
    explicit JisExpected(const JisFinals* finals)
        : kanji_final(finals && finals->kanji ? finals->kanji : '@'),
          ascii_final(finals && finals->ascii ? finals->ascii : 'B') {}
};

// Reads a JIS line as the file writer makes it into bits, a word at a time
// from its masks: every escape one of the expected two, each kanji run
// whole pairs of 0x21..0x7E. The kanji runs are found without a step per
// escape: a run goes from the byte after a kanji escape to the next ESC,
// which adding the run's first bit to the bits of the bytes that are no
// ESC clears (the carry stops at the ESC); its length is even when the
// carry that began at an even place stops at an even one.
template <bool Check>
struct JisRunFinder {
    uint64_t bad = 0, changed = 0, kanji_any = 0, ascii_any = 0;
    uint64_t esc_before = 0, kanji_before = 0, run_before = 0;  // the word before
    bool carry_even = false, carry_odd = false, ends_kanji = false;

    [[gnu::always_inline]] void word(JisLineBits& out, int k, int end, const JisWordMasks& m) {
        uint64_t e = m.esc, kin = m.kanji_in, ain = m.ascii_in;
        uint64_t valid = end == 64 ? ~uint64_t{0} : (uint64_t{1} << end) - 1;
        // Every ESC begins an escape that ends in the line (past its end
        // the steps read zeros).
        bad |= e & ~(kin | ain);
        uint64_t escape_bytes = e | e << 1 | e << 2 | esc_before >> 62 | esc_before >> 63;
        uint64_t free = ~e & valid;  // the bytes a run goes over; the line's end stops it too
        uint64_t starts = kin << 3 | kanji_before >> 61;
        uint64_t sum_even, sum_odd;
        bool c1 = __builtin_add_overflow(free, starts & EVEN_BITS, &sum_even);
        bool c2 = __builtin_add_overflow(sum_even, static_cast<uint64_t>(carry_even), &sum_even);
        carry_even = c1 | c2;
        c1 = __builtin_add_overflow(free, starts & ~EVEN_BITS, &sum_odd);
        c2 = __builtin_add_overflow(sum_odd, static_cast<uint64_t>(carry_odd), &sum_odd);
        carry_odd = c1 | c2;
        uint64_t run = free & ~(sum_even & sum_odd);
        // Where a run stops: at a place of the parity it began at.
        bad |= (sum_even & ~free & ~EVEN_BITS) | (sum_odd & ~free & EVEN_BITS);
        kanji_any |= kin;
        ascii_any |= ain;
        if constexpr (Check) {
            // A kanji byte outside 0x21..0x7E, and an 8-bit byte in ASCII
            // (which the writer may pair), are for the steps to judge.
            bad |= (run & m.no_pair) | (m.eight & valid & ~escape_bytes & ~run);
            // The writer puts an escape only where the shift changes, after
            // a character: kanji after ASCII, ASCII after kanji.
            uint64_t after_run = run << 1 | run_before >> 63;
            changed |= (e & (e << 3 | esc_before >> 61)) | (kin & after_run) | (ain & ~after_run);
            if (uint64_t any = kin | ain) ends_kanji = kin >> (63 - __builtin_clzll(any)) & 1;
        }
        out.keep[k] = valid & ~escape_bytes;
        out.high[k] = run;
        esc_before = e;
        kanji_before = kin;
        run_before = run;
    }

    // False, with nothing recorded, for a line that needs the step-by-step
    // converter.
    bool finish(const JisExpected& expect, bool* back, JisFinals* finals) const {
        // A run to the end of a line of whole words: the end is even.
        if (bad || carry_odd) return false;
        if (finals) {
            // The finals are the ones seen before, if any: nothing is mixed.
            if (kanji_any) finals->kanji = expect.kanji_final;
            if (ascii_any) finals->ascii = expect.ascii_final;
        }
        if constexpr (Check) {
            if (changed || ends_kanji) *back = false;
        }
        return true;
    }
};

// The masks 16 bytes at a time.
template <bool Check>
bool jis_line_bits(const unsigned char* text, int n, JisLineBits& out, bool* back, JisFinals* finals) {
    // A line shorter than 16 bytes is read from a copy, zeros after it.
    alignas(16) unsigned char shortline[16] = {};
    const unsigned char* from = text;
    int len = n;
    if (n < 16) {
        std::memcpy(shortline, text, static_cast<std::size_t>(n));
        from = shortline;
        len = 16;
    }
    JisExpected expect(finals);
    const __m128i esc = _mm_set1_epi8(ESC), dollar = _mm_set1_epi8('$'), paren = _mm_set1_epi8('(');
    const __m128i kf = _mm_set1_epi8(static_cast<char>(expect.kanji_final));
    const __m128i af = _mm_set1_epi8(static_cast<char>(expect.ascii_final));
    const __m128i space = _mm_set1_epi8(0x21), del = _mm_set1_epi8(0x7f);
    JisRunFinder<Check> runs;
    for (int k = 0; 64 * k < n; ++k) {
        JisWordMasks m;
        int end = std::min(64, n - 64 * k);
        for (int j = 0; j < end; j += 16) {
            JisStep x(from, len, 64 * k + j);
            auto bits = [&](__m128i v) { return bits16(v) >> x.drop << j; };
            __m128i is_esc = _mm_cmpeq_epi8(x.x0, esc);
            __m128i ki = _mm_and_si128(_mm_cmpeq_epi8(x.x1, dollar), _mm_cmpeq_epi8(x.x2, kf));
            __m128i ai = _mm_and_si128(_mm_cmpeq_epi8(x.x1, paren), _mm_cmpeq_epi8(x.x2, af));
            m.esc |= bits(is_esc);
            m.kanji_in |= bits(_mm_and_si128(is_esc, ki));
            m.ascii_in |= bits(_mm_and_si128(is_esc, ai));
            if constexpr (Check) {
                // Below 0x21 as signed bytes: the 8-bit ones too.
                m.no_pair |= bits(_mm_or_si128(_mm_cmpgt_epi8(space, x.x0), _mm_cmpeq_epi8(x.x0, del)));
                m.eight |= bits(x.x0);
            }
        }
        runs.word(out, k, end, m);
    }
    return runs.finish(expect, back, finals);
}

// 32 bytes one place further on, zero after the last.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i next_byte32(__m256i x) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(x, x, 0x81), x, 1);
}

// The same 32 bytes at a time, for lines of at least 32 bytes (shorter
// ones go 16 at a time). As in JisStep, the last bytes come from the 32
// that end the line, their masks moved down. (No lambdas here: they would
// not take this function's target.)
template <bool Check>
[[gnu::target("avx2"), gnu::always_inline]] inline bool jis_line_bits_avx2(const unsigned char* text, int n,
                                                                           JisLineBits& out, bool* back,
                                                JisFinals* finals) {
    if (n < 32) return jis_line_bits<Check>(text, n, out, back, finals);
    JisExpected expect(finals);
    const __m256i esc = _mm256_set1_epi8(ESC), dollar = _mm256_set1_epi8('$'), paren = _mm256_set1_epi8('(');
    const __m256i kf = _mm256_set1_epi8(static_cast<char>(expect.kanji_final));
    const __m256i af = _mm256_set1_epi8(static_cast<char>(expect.ascii_final));
    const __m256i space = _mm256_set1_epi8(0x21), del = _mm256_set1_epi8(0x7f);
    JisRunFinder<Check> runs;
    for (int k = 0; 64 * k < n; ++k) {
        JisWordMasks m;
        int end = std::min(64, n - 64 * k);
        for (int j = 0; j < end; j += 32) {
            int at = 64 * k + j;
            __m256i x0, x1, x2;
            int drop = 0;
            if (at + 32 <= n) {
                x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
                x1 = at + 33 <= n ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + 1)) : next_byte32(x0);
                x2 = at + 34 <= n ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + 2)) : next_byte32(x1);
            } else {
                x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + n - 32));
                x1 = next_byte32(x0);
                x2 = next_byte32(x1);
                drop = at - (n - 32);
            }
            __m256i is_esc = _mm256_cmpeq_epi8(x0, esc);
            __m256i ki = _mm256_and_si256(_mm256_cmpeq_epi8(x1, dollar), _mm256_cmpeq_epi8(x2, kf));
            __m256i ai = _mm256_and_si256(_mm256_cmpeq_epi8(x1, paren), _mm256_cmpeq_epi8(x2, af));
            m.esc |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(is_esc))} >> drop << j;
            m.kanji_in |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(is_esc, ki)))} >> drop << j;
            m.ascii_in |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(is_esc, ai)))} >> drop << j;
            if constexpr (Check) {
                __m256i no_pair = _mm256_or_si256(_mm256_cmpgt_epi8(space, x0), _mm256_cmpeq_epi8(x0, del));
                m.no_pair |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(no_pair))} >> drop << j;
                m.eight |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(x0))} >> drop << j;
            }
        }
        runs.word(out, k, end, m);
    }
    return runs.finish(expect, back, finals);
}

// Writes the EUC line from its bits to dst (the line itself, or n bytes
// of room apart), a byte at a time: the bytes kept, bit 7 set on the
// kanji. w never passes the byte read.
int jis_pack_bytes(const unsigned char* text, int from, int n, unsigned char* dst, int w, const JisLineBits& bits) {
    for (int i = from; i < n; ++i) {
        uint64_t keep = bits.keep[i / 64] >> (i % 64) & 1;
        uint64_t high = bits.high[i / 64] >> (i % 64) & 1;
        dst[w] = static_cast<unsigned char>(text[i] | high << 7);
        w += static_cast<int>(keep);
    }
    return w;
}

int jis_pack_portable(const unsigned char* text, int n, unsigned char* dst, const JisLineBits& bits) {
    return jis_pack_bytes(text, 0, n, dst, 0, bits);
}

// The same, 32 and then 16 bytes at a time by shuffles from a table,
// eight bytes each. A step writes at most as many bytes from w as it
// reads, and w is at most where the step reads: nothing past its own
// bytes. The last bytes come from the 16 that end the line, moved down by
// a shuffle too, and go the same way while 16 bytes from w lie in the
// line; else, and in a line shorter than 16 bytes, they go one at a time.
[[gnu::target("avx2"), gnu::always_inline]] inline int jis_pack_avx2(const unsigned char* text, int n, unsigned char* dst,
                                                                     const JisLineBits& bits) {
    int w = 0;
    int at = 0;
    const uint64_t second_half = 0x0808080808080808ULL;  // indices of the upper eight bytes of 16
    for (; at + 32 <= n; at += 32) {
        uint32_t keep = static_cast<uint32_t>(bits.keep[at / 64] >> (at % 64));
        uint32_t high = static_cast<uint32_t>(bits.high[at / 64] >> (at % 64));
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
        x = _mm256_or_si256(x, _mm256_set_epi64x(static_cast<long long>(high_bytes[high >> 24]),
                                                 static_cast<long long>(high_bytes[high >> 16 & 0xff]),
                                                 static_cast<long long>(high_bytes[high >> 8 & 0xff]),
                                                 static_cast<long long>(high_bytes[high & 0xff])));
        unsigned k0 = keep & 0xff, k1 = keep >> 8 & 0xff, k2 = keep >> 16 & 0xff, k3 = keep >> 24;
        __m256i index = _mm256_set_epi64x(static_cast<long long>(pack_table.index[k3] + second_half),
                                          static_cast<long long>(pack_table.index[k2]),
                                          static_cast<long long>(pack_table.index[k1] + second_half),
                                          static_cast<long long>(pack_table.index[k0]));
        x = _mm256_shuffle_epi8(x, index);  // within each 16 bytes
        __m128i lo = _mm256_castsi256_si128(x), hi = _mm256_extracti128_si256(x, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + w), lo);
        w += pack_table.count[k0];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + w), _mm_unpackhi_epi64(lo, lo));
        w += pack_table.count[k1];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + w), hi);
        w += pack_table.count[k2];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + w), _mm_unpackhi_epi64(hi, hi));
        w += pack_table.count[k3];
    }
    for (; at < n && w + 16 <= n; at += 16) {
        unsigned keep = static_cast<unsigned>(bits.keep[at / 64] >> (at % 64)) & 0xffff;
        unsigned high = static_cast<unsigned>(bits.high[at / 64] >> (at % 64)) & 0xffff;
        __m128i x;
        if (at + 16 <= n) {
            x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        } else {
            // Bytes at..n-1 of the line, read before any is written.
            const __m128i iota = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            __m128i from = _mm_add_epi8(iota, _mm_set1_epi8(static_cast<char>(at - (n - 16))));
            from = _mm_or_si128(from, _mm_cmpgt_epi8(from, _mm_set1_epi8(15)));  // past the end: zero
            x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16)), from);
        }
        x = _mm_or_si128(x, _mm_set_epi64x(static_cast<long long>(high_bytes[high >> 8]),
                                           static_cast<long long>(high_bytes[high & 0xff])));
        unsigned lo = keep & 0xff, hi = keep >> 8;
        __m128i index = _mm_set_epi64x(static_cast<long long>(pack_table.index[hi] + second_half),
                                       static_cast<long long>(pack_table.index[lo]));
        x = _mm_shuffle_epi8(x, index);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + w), x);
        w += pack_table.count[lo];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + w), _mm_unpackhi_epi64(x, x));
        w += pack_table.count[hi];
    }
    return jis_pack_bytes(text, at, n, dst, w, bits);
}

bool has_avx2() { return __builtin_cpu_supports("avx2"); }

// A line by masks and packing, in one call: the length, or -1 for a line
// that needs the steps.
template <bool Check>
[[gnu::target("avx2")]] int jis_masked_avx2(const unsigned char* text, int n, unsigned char* dst, bool* back,
                                           JisFinals* finals) {
    JisLineBits bits;
    return jis_line_bits_avx2<Check>(text, n, bits, back, finals) ? jis_pack_avx2(text, n, dst, bits) : -1;
}

template <bool Check>
int jis_masked_portable(const unsigned char* text, int n, unsigned char* dst, bool* back, JisFinals* finals) {
    JisLineBits bits;
    return jis_line_bits<Check>(text, n, bits, back, finals) ? jis_pack_portable(text, n, dst, bits) : -1;
}
#endif

// The JIS line converter: by bit masks where the line allows, else step
// by step.
template <bool Check>
int jis_convert(LinePath path, const unsigned char* text, int n, unsigned char* dst, bool* back, JisFinals* finals) {
#if defined(__SSE2__)
    if (path != LinePath::Steps && n <= JIS_MASK_LINE) {
        int w = path == LinePath::Fast && has_avx2() ? jis_masked_avx2<Check>(text, n, dst, back, finals)
                                                     : jis_masked_portable<Check>(text, n, dst, back, finals);
        if (w >= 0) return w;
    }
#endif
    if (dst != text) std::memcpy(dst, text, static_cast<std::size_t>(n));
    return jis_line<Check>(dst, n, back, finals);
}

// Whether the file writer gives back the Shift-JIS pair s1 s2 from its
// EUC form: it pairs only a first byte of 0xA1..0xFE, and the arithmetic
// is not invertible outside the defined ranges.
constexpr bool sjis_pair_comes_back(int s1, int s2) {
    int e1 = 0, e2 = 0, b1 = 0, b2 = 0;
    sjis_to_euc_pair(s1, s2, &e1, &e2);
    euc_to_sjis(e1, e2, &b1, &b2);
    return chars::is_kanji(e1) && b1 == s1 && b2 == s2;
}

// Whether a pair comes back depends on each byte alone (the lead byte's
// result depends on the second byte only through the parity of the row,
// so one good second byte of each parity tells for the lead byte); the
// two tables hold the answers, bit 0 for a lead byte, bit 1 for a second.
constexpr std::array<unsigned char, 256> make_sjis_back_table() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        bool lead = sjis_lead(c) && sjis_pair_comes_back(c, 0x40) && sjis_pair_comes_back(c, 0x9f);
        bool second = sjis_pair_comes_back(0x88, c);
        t[c] = static_cast<unsigned char>((lead ? 1 : 0) | (second ? 2 : 0));
    }
    return t;
}

constexpr std::array<unsigned char, 256> sjis_back = make_sjis_back_table();

// The conversion of a Shift-JIS pair by table: the EUC first byte depends
// on the lead byte and on which half of the second bytes follows (0x9F and
// above give the even row), the EUC second byte on the second byte and that
// half alone. One entry per lead byte and half: the first byte in the low
// eight bits, and bit 9 set for a byte that the writer would give back
// alone (none of 0xA1..0xFE).
struct SjisTables {
    std::array<uint16_t, 512> lead{};     // [half * 256 + byte]
    std::array<unsigned char, 512> second{};  // [half * 256 + byte]
};

constexpr SjisTables make_sjis_tables() {
    SjisTables t{};
    for (int c = 0; c < 256; ++c) {
        for (int half = 0; half < 2; ++half) {
            int e1 = 0, e2 = 0, f1 = 0, f2 = 0;
            sjis_to_euc_pair(c, half ? 0x9f : 0x40, &e1, &f1);
            sjis_to_euc_pair(0x88, c, &f2, &e2);
            int alone = chars::is_kanji(c) ? 0 : 0x200;
            t.lead[half * 256 + c] = static_cast<uint16_t>(e1 | alone);
            t.second[half * 256 + c] = static_cast<unsigned char>(e2);
        }
    }
    return t;
}

constexpr SjisTables sjis_tables = make_sjis_tables();

// The tables give what the arithmetic gives.
constexpr bool sjis_tables_agree() {
    for (int c = 0; c < 256; ++c) {
        for (int d = 0; d < 256; ++d) {
            int e1 = 0, e2 = 0;
            sjis_to_euc_pair(c, d, &e1, &e2);
            int half = d >= 0x9f ? 1 : 0;
            if ((sjis_tables.lead[half * 256 + c] & 0xff) != e1 || sjis_tables.second[half * 256 + d] != e2) return false;
        }
    }
    return true;
}
static_assert(sjis_tables_agree());

// Whether eight bytes from text are all ASCII.
inline bool ascii8(const unsigned char* text) {
    uint64_t w;
    std::memcpy(&w, text, 8);
    return (w & 0x8080808080808080ULL) == 0;
}

// The EUC pair of every Shift-JIS pair, first byte high (and whether the
// writer gives it back), indexed by the
// lead byte's number among the lead bytes and the second byte: 60 x 256
// entries, small enough to stay in the first-level cache.
constexpr int SJIS_LEADS = 0x9f - 0x81 + 1 + 0xfc - 0xe0 + 1;

constexpr std::array<unsigned char, 256> make_sjis_lead_index() {
    std::array<unsigned char, 256> t{};
    int k = 0;
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(sjis_lead(c) ? k++ : 0);
    return t;
}
constexpr std::array<unsigned char, 256> sjis_lead_index = make_sjis_lead_index();

struct SjisPairs {
    std::array<uint32_t, SJIS_LEADS * 256> euc{};  // bit 16: the writer gives the pair back
};

constexpr SjisPairs make_sjis_pairs() {
    SjisPairs t{};
    for (int c = 0; c < 256; ++c) {
        if (!sjis_lead(c)) continue;
        for (int d = 0; d < 256; ++d) {
            unsigned half = d >= 0x9f ? 256 : 0;
            uint32_t back = sjis_back[c] & (sjis_back[d] >> 1) & 1;
            t.euc[sjis_lead_index[c] * 256 + d] =
                (sjis_tables.lead[half + c] & 0xffu) << 8 | sjis_tables.second[half + d] | back << 16;
        }
    }
    return t;
}
constexpr SjisPairs sjis_pairs = make_sjis_pairs();

// Bit masks over 64 bytes from text (fewer at a line's end): lead bytes,
// and bytes of 0xA1..0xFE that are no lead byte (such a byte alone is not
// written back as it was read).
struct SjisMasks {
    uint64_t lead = 0;
    uint64_t alone_kanji = 0;
    // With Check: lead bytes and second bytes whose pair the writer would
    // not give back (lead bytes 0xF0..0xFC; second bytes but 0x1F..0x7E
    // and 0x80..0xFD).
    uint64_t bad_lead = 0;
    uint64_t bad_second = 0;
};

constexpr std::array<unsigned char, 256> make_sjis_classes() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>((sjis_lead(c) ? 1 : 0) | (!sjis_lead(c) && chars::is_kanji(c) ? 2 : 0));
    return t;
}
constexpr std::array<unsigned char, 256> sjis_classes = make_sjis_classes();

#if defined(__SSE2__)
// The masks of 16 bytes, shifted right by `drop` and placed at bit k.
template <bool Check>
inline void sjis_masks16(SjisMasks& m, __m128i x, int drop, int k) {
    // x in [lo, hi] as unsigned bytes: min(x - lo, hi - lo) == x - lo.
    auto in = [&x](int lo, int hi) {
        __m128i t = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(lo)));
        return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(static_cast<char>(hi - lo))), t);
    };
    auto bits = [&](__m128i v) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)) >> drop) << k; };
    m.lead |= bits(_mm_or_si128(in(0x81, 0x9f), in(0xe0, 0xfc)));
    m.alone_kanji |= bits(_mm_or_si128(in(0xa1, 0xdf), in(0xfd, 0xfe)));
    if constexpr (Check) {
        m.bad_lead |= bits(in(0xf0, 0xfc));
        m.bad_second |= ~bits(_mm_or_si128(in(0x1f, 0x7e), in(0x80, 0xfd))) & (((uint64_t{1} << (16 - drop)) - 1) << k);
    }
}
#endif

template <bool Check>
SjisMasks sjis_masks(const unsigned char* text, int n) {
    SjisMasks m;
    int k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= n; k += 16)
        sjis_masks16<Check>(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k)), 0, k);
    if (k < n && n >= 16) {
        // The bytes left, from the last 16 bytes (which they end).
        sjis_masks16<Check>(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16)), 16 - (n - k), k);
        k = n;
    }
#endif
    for (; k < n; ++k) {
        unsigned c = sjis_classes[text[k]];
        m.lead |= static_cast<uint64_t>(c & 1) << k;
        m.alone_kanji |= static_cast<uint64_t>(c >> 1) << k;
    }
    return m;  // the bad bits only where len >= 16: shorter blocks go by table
}

// Of the lead-byte bits `lead` (bit 0 cleared when the first byte is the
// second byte of a pair begun before), the ones that begin a pair: in a run
// of lead bytes the first begins a pair, the next is its second byte, and
// so on. A run's bits are the ones that adding its first bit clears.
uint64_t sjis_pair_starts(uint64_t lead) {
    constexpr uint64_t EVEN = 0x5555555555555555ULL;
    uint64_t firsts = lead & ~(lead << 1);
    uint64_t even_runs = lead & ~(lead + (firsts & EVEN));
    uint64_t odd_runs = lead & ~even_runs;
    return (even_runs & EVEN) | (odd_runs & ~EVEN);
}

#if defined(__SSE2__)
// Bytes 0..15 all ones where bits 0..15 of `bits` are set.
inline __m128i byte_mask(unsigned bits) {
    const __m128i each = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    __m128i v = _mm_set_epi64x(static_cast<long long>((bits >> 8 & 0xff) * 0x0101010101010101ULL),
                               static_cast<long long>((bits & 0xff) * 0x0101010101010101ULL));
    return _mm_cmpeq_epi8(_mm_and_si128(v, each), each);
}

inline __m128i bytes_from(__m128i x, int lo) { return _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(static_cast<char>(lo))), x); }

inline __m128i blend(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Converts the pairs of 16 bytes x that begin at the bits of `starts` (none
// at bit 15: its second byte lies beyond) by the arithmetic of the
// conversion, every byte at once, and with `carry` the first byte as the
// second byte of a pair begun before.
inline __m128i sjis_pairs16(__m128i x, unsigned starts, bool carry) {
    __m128i firsts = byte_mask(starts);
    __m128i seconds = _mm_or_si128(_mm_slli_si128(firsts, 1), _mm_cvtsi32_si128(carry ? 0xff : 0));
    // Each byte as a second byte: from 0x9F on the row is even and it
    // gains 2; below, it gains 0x61, less one above 0x7E.
    __m128i even_row = bytes_from(x, 0x9f);
    __m128i low = _mm_add_epi8(_mm_sub_epi8(x, _mm_and_si128(bytes_from(x, 0x7f), _mm_set1_epi8(1))), _mm_set1_epi8(0x61));
    __m128i second = blend(even_row, _mm_add_epi8(x, _mm_set1_epi8(2)), low);
    // Each byte as a first byte, with the row of the byte after it.
    __m128i t = _mm_sub_epi8(x, _mm_and_si128(bytes_from(x, 0xe0), _mm_set1_epi8(0x40)));
    __m128i first = _mm_add_epi8(_mm_add_epi8(t, t), _mm_set1_epi8(-0x61));
    first = _mm_sub_epi8(first, _mm_srli_si128(even_row, 1));  // all ones: one more
    return blend(firsts, first, blend(seconds, second, x));
}
#endif

// Whether the 64 bytes from text are all ASCII.
inline bool ascii64(const unsigned char* text) {
    return ascii8(text) && ascii8(text + 8) && ascii8(text + 16) && ascii8(text + 24) && ascii8(text + 32) &&
           ascii8(text + 40) && ascii8(text + 48) && ascii8(text + 56);
}

// A block of 64 bytes of ASCII, no pair begun before it, passes at once.
[[gnu::always_inline]] inline bool sjis_ascii_block(const unsigned char* text, unsigned char* dst, int i, int len,
                                                    uint64_t taken) {
    if (taken || len != 64 || !ascii64(text + i)) return false;
    if (dst != text) std::memcpy(dst + i, text + i, 64);
    return true;
}

// Where the pairs of a block of 64 bytes (fewer at a line's end) begin,
// given `taken` (1: its first byte is the second byte of a pair begun
// before), which it sets for the next block.
struct SjisBlock {
    uint64_t starts;
    uint64_t seconds;
    bool second_first;

    template <bool Check>
    [[gnu::always_inline]] static SjisBlock make(const SjisMasks& m, int len, bool line_end, uint64_t& taken,
                                                 uint64_t& bad) {
        SjisBlock p;
        p.starts = sjis_pair_starts(m.lead & ~taken);
        // A last byte that no pair took stays as it is, and the writer
        // leaves a lone byte at a line's end so too.
        uint64_t last = line_end ? uint64_t{1} << (len - 1) : 0;
        p.starts &= ~last;
        p.seconds = p.starts << 1 | taken;
        if constexpr (Check) bad |= m.alone_kanji & ~p.seconds & ~last;
        p.second_first = taken != 0;
        taken = len == 64 ? p.starts >> 63 : 0;
        return p;
    }
};

// The pairs of a block that the steps of many bytes left (all, in a block
// they did not take), from one table entry each. The second byte of a pair
// across two blocks is converted with the next one.
template <bool Check>
[[gnu::always_inline]] inline void sjis_pairs_by_table(const unsigned char* text, unsigned char* dst, int i, int len,
                                                       uint64_t starts, uint64_t& bad) {
    for (uint64_t b = starts; b; b &= b - 1) {
        int at = i + __builtin_ctzll(b);
        unsigned c = text[at];
        unsigned d = text[at + 1];
        uint32_t e = sjis_pairs.euc[sjis_lead_index[c] * 256u + d];
        if constexpr (Check) bad |= (e >> 16) ^ 1;
        dst[at] = static_cast<unsigned char>(e >> 8);
        if (at + 1 < i + len) dst[at + 1] = static_cast<unsigned char>(e);
    }
}

// A block no step of many bytes took: as it is, then its pairs by table,
// the second byte of a pair begun before first.
[[gnu::always_inline]] inline void sjis_block_copy(const unsigned char* text, unsigned char* dst, int i, int len,
                                                   bool second_first) {
    if (dst != text) std::memcpy(dst + i, text + i, static_cast<std::size_t>(len));
    if (second_first) {
        unsigned d = text[i];
        dst[i] = sjis_tables.second[(d >= 0x9f ? 256u : 0u) + d];
    }
}

// Where the steps of `width` bytes go in a block of len bytes (at least
// width): width - 1 apart, the last one ending the block. Returns how many.
inline int sjis_step_places(int len, int width, int* at) {
    int steps = 0;
    for (int k = 0; k < len - width; k += width - 1) at[steps++] = k;
    at[steps++] = len - width;
    return steps;
}

// After the steps: the check of the pairs they converted; the one they
// left (begun at the block's last byte) stays in `starts`.
template <bool Check>
[[gnu::always_inline]] inline void sjis_steps_done(const SjisMasks& m, SjisBlock& p, int len, uint64_t& bad) {
    uint64_t done = p.starts & ~(uint64_t{1} << (len - 1));
    if constexpr (Check) bad |= (done & m.bad_lead) | ((done << 1) & m.bad_second);
    p.starts &= uint64_t{1} << (len - 1);
}

#if defined(__SSE2__)
// Converts a block of at least 16 bytes in steps of 16 bytes 15 apart,
// the last one ending the block, so that every pair lies whole in one (all
// but one begun at the block's last byte, which is left in `starts`). All
// are read before any is written, and written in order: where two overlap,
// the later one is right.
template <bool Check>
[[gnu::always_inline]] inline void sjis_steps16(const unsigned char* text, unsigned char* dst, int i, int len,
                                                const SjisMasks& m, SjisBlock& p, uint64_t& bad) {
    int at[5];
    int steps = sjis_step_places(len, 16, at);
    __m128i x[5];
    for (int j = 0; j < steps; ++j) x[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + at[j]));
    for (int j = 0; j < steps; ++j)
        x[j] = sjis_pairs16(x[j], static_cast<unsigned>(p.starts >> at[j]) & 0x7fff, p.seconds >> at[j] & 1);
    for (int j = 0; j < steps; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + at[j]), x[j]);
    sjis_steps_done<Check>(m, p, len, bad);
}
#endif

#if defined(__SSE2__)
// The same 32 bytes at a time, for the processors that have AVX2. (Its
// helpers cannot be lambdas or templates shared with the steps of 16
// bytes: those would not take the target.)
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i bytes_within32(__m256i x, int lo, int hi) {
    __m256i t = _mm256_sub_epi8(x, _mm256_set1_epi8(static_cast<char>(lo)));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(t, _mm256_set1_epi8(static_cast<char>(hi - lo))), t);
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t bits32(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

// The masks of the 32 bytes x, shifted right by `drop` and placed at bit k.
template <bool Check>
[[gnu::target("avx2"), gnu::always_inline]] inline void sjis_masks32(SjisMasks& m, __m256i x, int drop, int k) {
    m.lead |= bits32(_mm256_or_si256(bytes_within32(x, 0x81, 0x9f), bytes_within32(x, 0xe0, 0xfc))) >> drop << k;
    m.alone_kanji |= bits32(_mm256_or_si256(bytes_within32(x, 0xa1, 0xdf), bytes_within32(x, 0xfd, 0xfe))) >> drop << k;
    if constexpr (Check) {
        m.bad_lead |= bits32(bytes_within32(x, 0xf0, 0xfc)) >> drop << k;
        uint64_t fine = bits32(_mm256_or_si256(bytes_within32(x, 0x1f, 0x7e), bytes_within32(x, 0x80, 0xfd)));
        m.bad_second |= (~fine & 0xffffffffu) >> drop << k;
    }
}

// The masks of a block of at least 32 bytes: the bytes past the last step
// of 32 from the 32 that end it.
template <bool Check>
[[gnu::target("avx2"), gnu::always_inline]] inline SjisMasks sjis_masks_wide(const unsigned char* text, int n) {
    SjisMasks m;
    int k = 0;
    for (; k + 32 <= n; k += 32)
        sjis_masks32<Check>(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + k)), 0, k);
    if (k < n) sjis_masks32<Check>(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + n - 32)), 32 - (n - k), k);
    return m;
}

// Bytes 0..31 all ones where bits 0..31 of `bits` are set.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i byte_mask32(uint32_t bits) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3,
                                            3, 3, 3, 3, 3, 3);
    const __m256i each = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), spread);
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, each), each);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i bytes_from32(__m256i x, int lo) {
    return _mm256_cmpeq_epi8(_mm256_max_epu8(x, _mm256_set1_epi8(static_cast<char>(lo))), x);
}

// sjis_pairs16 for 32 bytes: the pairs that begin at the bits of `starts`
// (none at bit 31), the second bytes at the bits of `seconds`.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i sjis_pairs32(__m256i x, uint32_t starts, uint32_t seconds) {
    __m256i firsts = byte_mask32(starts);
    __m256i second_bytes = byte_mask32(seconds);
    __m256i even_row = bytes_from32(x, 0x9f);
    __m256i low = _mm256_add_epi8(_mm256_sub_epi8(x, _mm256_and_si256(bytes_from32(x, 0x7f), _mm256_set1_epi8(1))),
                                  _mm256_set1_epi8(0x61));
    __m256i second = _mm256_blendv_epi8(low, _mm256_add_epi8(x, _mm256_set1_epi8(2)), even_row);
    __m256i t = _mm256_sub_epi8(x, _mm256_and_si256(bytes_from32(x, 0xe0), _mm256_set1_epi8(0x40)));
    __m256i first = _mm256_add_epi8(_mm256_add_epi8(t, t), _mm256_set1_epi8(-0x61));
    first = _mm256_sub_epi8(first, next_byte32(even_row));  // all ones: one more
    return _mm256_blendv_epi8(_mm256_blendv_epi8(x, second, second_bytes), first, firsts);
}

// sjis_steps16 with steps of 32 bytes 31 apart, for a block of at least 32.
template <bool Check>
[[gnu::target("avx2"), gnu::always_inline]] inline void sjis_steps32(const unsigned char* text, unsigned char* dst, int i,
                                                                     int len, const SjisMasks& m, SjisBlock& p,
                                                                     uint64_t& bad) {
    int at[3];
    int steps = sjis_step_places(len, 32, at);
    __m256i x[3];
    for (int j = 0; j < steps; ++j) x[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + at[j]));
    for (int j = 0; j < steps; ++j)
        x[j] = sjis_pairs32(x[j], static_cast<uint32_t>(p.starts >> at[j]) & 0x7fffffffu,
                            static_cast<uint32_t>(p.seconds >> at[j]));
    for (int j = 0; j < steps; ++j) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + at[j]), x[j]);
    sjis_steps_done<Check>(m, p, len, bad);
}
#endif

// A lead byte takes the byte after it and both are rewritten; any other
// byte stays (it is written back as it was). From text to dst, the line
// itself or n bytes of room apart. The pairs are found 64 bytes at a time
// from bit masks, so no step waits on the one before; 16 bytes at a time
// are converted at once, and the pairs left (across 16 bytes, at a line's
// end) from one table entry each. Runs of ASCII pass at once.
template <bool Check>
bool sjis_line(const unsigned char* text, int n, unsigned char* dst) {
    uint64_t bad = 0;
    uint64_t taken = 0;
    for (int i = 0; i < n; i += 64) {
        int len = std::min(64, n - i);
        if (sjis_ascii_block(text, dst, i, len, taken)) continue;
        SjisMasks m = sjis_masks<Check>(text + i, len);
        SjisBlock p = SjisBlock::make<Check>(m, len, i + len == n, taken, bad);
#if defined(__SSE2__)
        if (len >= 16)
            sjis_steps16<Check>(text, dst, i, len, m, p, bad);
        else
#endif
            sjis_block_copy(text, dst, i, len, p.second_first);
        sjis_pairs_by_table<Check>(text, dst, i, len, p.starts, bad);
    }
    return bad == 0;
}

#if defined(__SSE2__)
// sjis_line 32 bytes at a time where the block allows, else 16.
template <bool Check>
[[gnu::target("avx2")]] bool sjis_line_avx2(const unsigned char* text, int n, unsigned char* dst) {
    uint64_t bad = 0;
    uint64_t taken = 0;
    for (int i = 0; i < n; i += 64) {
        int len = std::min(64, n - i);
        if (sjis_ascii_block(text, dst, i, len, taken)) continue;
        SjisMasks m = len >= 32 ? sjis_masks_wide<Check>(text + i, len) : sjis_masks<Check>(text + i, len);
        SjisBlock p = SjisBlock::make<Check>(m, len, i + len == n, taken, bad);
        if (len >= 32)
            sjis_steps32<Check>(text, dst, i, len, m, p, bad);
        else if (len >= 16)
            sjis_steps16<Check>(text, dst, i, len, m, p, bad);
        else
            sjis_block_copy(text, dst, i, len, p.second_first);
        sjis_pairs_by_table<Check>(text, dst, i, len, p.starts, bad);
    }
    return bad == 0;
}
#endif

// The Shift-JIS line converter on the way asked for.
template <bool Check>
bool sjis_convert(LinePath path, const unsigned char* text, int n, unsigned char* dst) {
#if defined(__SSE2__)
    if (path == LinePath::Fast && has_avx2()) return sjis_line_avx2<Check>(text, n, dst);
#else
    (void)path;
#endif
    return sjis_line<Check>(text, n, dst);
}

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

int jis_to_euc_on(LinePath path, unsigned char* text, int n, bool* back, JisFinals* finals) {
    return back ? jis_convert<true>(path, text, n, text, back, finals)
                : jis_convert<false>(path, text, n, text, nullptr, finals);
}

int jis_to_euc(unsigned char* text, int n, bool* back, JisFinals* finals) {
    return jis_to_euc_on(LinePath::Fast, text, n, back, finals);
}

void sjis_to_euc_on(LinePath path, unsigned char* text, int n, bool* back) {
    if (!back)
        sjis_convert<false>(path, text, n, text);
    else if (!sjis_convert<true>(path, text, n, text))
        *back = false;
}

void sjis_to_euc(unsigned char* text, int n, bool* back) { sjis_to_euc_on(LinePath::Fast, text, n, back); }

int decode_jis_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d) {
    return d.back ? jis_convert<true>(LinePath::Fast, text, n, dst, d.back, d.finals)
                  : jis_convert<false>(LinePath::Fast, text, n, dst, nullptr, d.finals);
}

int decode_sjis_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d) {
    if (!d.back)
        sjis_convert<false>(LinePath::Fast, text, n, dst);
    else if (!sjis_convert<true>(LinePath::Fast, text, n, dst))
        *d.back = false;
    return n;
}

int decode_utf8_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d) {
    if (dst != text) std::memcpy(dst, text, static_cast<std::size_t>(n));
    return utf8_to_euc(dst, n, *d.extra, d.back, &d.full);
}

namespace {

// A line in UTF-8, gathered in pieces for fwrite: the file writer's step
// for each pair, without a call per byte. Runs of ASCII go eight bytes at a
// time, and a pair of JIS X 0208 by table (its characters are at most three
// bytes long).
}  // namespace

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
        if (i + 8 <= n && ascii8(text + i)) {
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

// A line in Shift-JIS, as the byte-by-byte step gives it: every byte of
// 0xA1..0xFE with a byte after it is a pair, every other byte goes out as it
// is, and a first byte that ends the line waits for the line end.
}  // namespace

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
        if (i + 8 <= n && ascii8(text + i)) {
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
