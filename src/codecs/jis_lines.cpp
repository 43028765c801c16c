// The JIS line decoder: a line of escapes and 7-bit pairs to EUC, by bit
// masks and shuffles where the line is as the file writer makes it, else a
// step at a time; with the check, whether the writer gives the bytes back.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "codecs/kanji_lines.h"
#include "codecs/line_vectors.h"

namespace qe {

namespace {

using namespace line_vectors;

constexpr int ESC = 0x1b;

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

}  // namespace

int jis_to_euc_on(LinePath path, unsigned char* text, int n, bool* back, JisFinals* finals) {
    return back ? jis_convert<true>(path, text, n, text, back, finals)
                : jis_convert<false>(path, text, n, text, nullptr, finals);
}

int jis_to_euc(unsigned char* text, int n, bool* back, JisFinals* finals) {
    return jis_to_euc_on(LinePath::Fast, text, n, back, finals);
}

int decode_jis_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d) {
    return d.back ? jis_convert<true>(LinePath::Fast, text, n, dst, d.back, d.finals)
                  : jis_convert<false>(LinePath::Fast, text, n, dst, nullptr, d.finals);
}

}  // namespace qe
