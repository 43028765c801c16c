// Characters that have no JIS X 0208 pair (emoji, "é", circled digits...),
// met in UTF-8 text: each distinct one is given a pair of the user-defined
// rows (first bytes 0xF5..0xFE) for as long as the editor runs, so that
// text copied between buffers keeps them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qe {

inline constexpr int PRIVATE_FIRST_BYTE = 0xf5;
inline constexpr int PRIVATE_PAIRS = 940;  // 10 rows of 94

struct PrivateChars {
    std::vector<uint32_t> chars;               // by pair number
    std::unordered_map<uint32_t, int> number;  // character -> pair number
};

// The character given the pair e1 e2, 0 when none is.
inline uint32_t private_char(const PrivateChars& p, int e1, int e2) {
    if (e1 < PRIVATE_FIRST_BYTE) return 0;  // the usual case, at once
    unsigned n = static_cast<unsigned>((e1 - PRIVATE_FIRST_BYTE) * 94 + (e2 - 0xa1));
    if (static_cast<unsigned>(e2 - 0xa1) >= 94 || n >= p.chars.size()) return 0;
    return p.chars[n];
}

// The pair of cp, given now if it has none yet; false when every pair is
// taken.
bool private_pair(PrivateChars& p, uint32_t cp, int* e1, int* e2);

// The pair of cp in the JIS X 0208 table, else its private pair (taken
// now when `p` is given); false when there is neither.
bool unicode_pair(PrivateChars* p, uint32_t cp, int* e1, int* e2);
// The character of a pair, from the table or the private pairs; 0 if none.
uint32_t pair_unicode(const PrivateChars* p, int e1, int e2);

}  // namespace qe
