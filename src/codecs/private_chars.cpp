/*
 * Maps characters to EUC pairs and back, trying the JIS table first and the numbered private pairs
 * second.
 */
#include "codecs/private_chars.h"

#include "codecs/unicode.h"

namespace qe {

namespace {

// Number 95 gives 0xf6 0xa2: second row, second column.
void pair_of(int n, int* e1, int* e2) {
    *e1 = PRIVATE_FIRST_BYTE + n / 94;
    *e2 = 0xa1 + n % 94;
}

}  // namespace

bool private_pair(PrivateChars& p, uint32_t cp, int* e1, int* e2) {
    auto it = p.number.find(cp);
    if (it != p.number.end()) {
        pair_of(it->second, e1, e2);
        return true;
    }
    int n = static_cast<int>(p.chars.size());
    if (n >= PRIVATE_PAIRS) return false;
    // The number is the index in `chars`, so both containers must grow together for private_char
    // to find cp again.
    p.chars.push_back(cp);
    p.number.emplace(cp, n);
    pair_of(n, e1, e2);
    return true;
}

bool unicode_pair(PrivateChars* p, uint32_t cp, int* e1, int* e2) {
    if (unicode_jis(cp, e1, e2)) return true;
    return p && private_pair(*p, cp, e1, e2);
}

uint32_t pair_unicode(const PrivateChars* p, int e1, int e2) {
    uint32_t cp = jis_unicode(e1, e2);
    if (!cp && p) cp = private_char(*p, e1, e2);
    return cp;
}

}  // namespace qe
