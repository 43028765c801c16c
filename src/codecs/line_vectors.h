// Small helpers of the line decoders that go many bytes at a time.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace qe::line_vectors {

// Whether eight bytes from text are all ASCII.
inline bool ascii8(const unsigned char* text) {
    uint64_t w;
    std::memcpy(&w, text, 8);
    return (w & 0x8080808080808080ULL) == 0;
}

#if defined(__SSE2__)
// Whether the processor has AVX2, asked once a line: the wide paths are
// compiled for it alone and taken only where it is there.
inline bool has_avx2() { return __builtin_cpu_supports("avx2"); }

// 32 bytes one place further on, zero after the last.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i next_byte32(__m256i x) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(x, x, 0x81), x, 1);
}
#endif

}  // namespace qe::line_vectors
