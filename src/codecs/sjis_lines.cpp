// The Shift-JIS line decoder: pairs found 64 bytes at a time from bit
// masks and converted 16 or 32 at once, the rest by table; with the check,
// whether the file writer gives the bytes back.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "codecs/kanji_lines.h"
#include "codecs/line_vectors.h"

namespace qe {

namespace {

using namespace line_vectors;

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

}  // namespace

void sjis_to_euc_on(LinePath path, unsigned char* text, int n, bool* back) {
    if (!back)
        sjis_convert<false>(path, text, n, text);
    else if (!sjis_convert<true>(path, text, n, text))
        *back = false;
}

void sjis_to_euc(unsigned char* text, int n, bool* back) { sjis_to_euc_on(LinePath::Fast, text, n, back); }

int decode_sjis_line(const unsigned char* text, int n, unsigned char* dst, LineDecode& d) {
    if (!d.back)
        sjis_convert<false>(LinePath::Fast, text, n, dst);
    else if (!sjis_convert<true>(LinePath::Fast, text, n, dst))
        *d.back = false;
    return n;
}

}  // namespace qe
