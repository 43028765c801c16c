/*
 * Converts between EUC pairs, Unicode characters and UTF-8 bytes, and tells how many cells a
 * character takes. Pair lookups index the generated tables directly; the reverse and packed UTF-8
 * tables are built from them on first use and then shared. Decoding keeps its state in the
 * caller's Utf8Decoder, so a sequence may be split across reads.
 */
#include "japanese/unicode.h"

#include <algorithm>
#include <memory>

namespace qe {

using namespace unicode_data;

// A byte below 0xa1 wraps to a huge unsigned value, so one comparison catches both ends. The pair
// A4 A2 gives r = 3, c = 1 and index 283.
uint32_t jis_unicode(int e1, int e2) {
    unsigned r = static_cast<unsigned>(e1 - 0xa1);
    unsigned c = static_cast<unsigned>(e2 - 0xa1);
    if (r >= 94 || c >= 94) return 0;
    return jis_characters[r * 94 + c];
}

// Made from the sorted list once, on first use; it never changes after that.
const uint16_t* jis_pair_table() {
    static const std::unique_ptr<uint16_t[]> table = [] {
        auto t = std::make_unique<uint16_t[]>(0x10000);
        for (int i = 0; i < jis_by_character_count; ++i) t[jis_by_character[i].character] = jis_by_character[i].pair;
        return t;
    }();
    return table.get();
}

const uint32_t* jis_utf8_table() {
    static const std::unique_ptr<uint32_t[]> table = [] {
        auto t = std::make_unique<uint32_t[]>(94 * 94);
        for (int i = 0; i < 94 * 94; ++i) {
            uint32_t cp = jis_characters[i];
            if (!cp) continue;
            unsigned char u[4] = {};
            int n = utf8_encode(cp, u);
            // The bytes are packed from the low end with the length on top: U+3042 is E3 81 82 and
            // becomes 0x038281E3. A zero entry means no character.
            t[i] = u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(n) << 24;
        }
        return t;
    }();
    return table.get();
}

bool unicode_jis(uint32_t cp, int* e1, int* e2) {
    if (cp > 0xffff) return false;
    uint16_t pair = jis_pair_table()[cp];
    if (!pair) return false;
    *e1 = pair >> 8;
    *e2 = pair & 0xff;
    return true;
}

namespace {

bool in_ranges(const CodeRange* ranges, int count, uint32_t cp) {
    const CodeRange* end = ranges + count;
    // Finds the first range that starts after cp; as the ranges are sorted and disjoint, only the
    // one before it can hold cp.
    const CodeRange* r = std::upper_bound(ranges, end, cp, [](uint32_t v, const CodeRange& x) { return v < x.first; });
    return r != ranges && cp <= (r - 1)->last;
}

}  // namespace

int unicode_cells(uint32_t cp) {
    if (cp < 0x1100) return 1;
    return in_ranges(wide_characters, wide_characters_count, cp) ? 2 : 1;
}

bool unicode_zero_width(uint32_t cp) {
    return cp >= 0x80 && in_ranges(zero_width_characters, zero_width_characters_count, cp);
}

int utf8_encode(uint32_t cp, unsigned char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    int n = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    static constexpr unsigned char lead[5] = {0, 0, 0xc0, 0xe0, 0xf0};
    // Filled from the last byte back, since the low six bits go there. U+3042 yields 82, then 81,
    // and the remaining 3 joins the lead as E3.
    for (int i = n - 1; i > 0; --i) {
        out[i] = static_cast<unsigned char>(0x80 | (cp & 0x3f));
        cp >>= 6;
    }
    out[0] = static_cast<unsigned char>(lead[n] | cp);
    return n;
}

namespace {

// A lead byte: how many continuation bytes follow and the range of the
// first of them (which rules out overlong forms, surrogates and values
// past U+10FFFF). False for a byte that cannot begin a sequence.
bool lead_byte(int b, Utf8Decoder& d) {
    d.low = 0x80;
    d.high = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) {
        d.need = 1;
        d.cp = static_cast<uint32_t>(b & 0x1f);
    } else if (b >= 0xe0 && b <= 0xef) {
        d.need = 2;
        d.cp = static_cast<uint32_t>(b & 0x0f);
        // Without these limits E0 9F BF would decode to U+07FF, which has a 2-byte form, and ED A0
        // 80 to the surrogate U+D800.
        if (b == 0xe0) d.low = 0xa0;
        if (b == 0xed) d.high = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        d.need = 3;
        d.cp = static_cast<uint32_t>(b & 0x07);
        if (b == 0xf0) d.low = 0x90;
        if (b == 0xf4) d.high = 0x8f;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Utf8Step utf8_step(Utf8Decoder& d, int b) {
    b &= 0xff;
    if (d.need == 0) {
        if (b < 0x80) {
            d.cp = static_cast<uint32_t>(b);
            return Utf8Step::Char;
        }
        if (!lead_byte(b, d)) return Utf8Step::Bad;
        return Utf8Step::More;
    }
    // b is not consumed here, so the caller must feed it again: after E3, the byte 41 gives
    // BadRetry, and a second 41 gives Char.
    if (b < d.low || b > d.high) {
        d.need = 0;
        return Utf8Step::BadRetry;
    }
    d.cp = d.cp << 6 | static_cast<uint32_t>(b & 0x3f);
    // The narrowed range applies only to the first continuation byte.
    d.low = 0x80;
    d.high = 0xbf;
    return --d.need == 0 ? Utf8Step::Char : Utf8Step::More;
}

}  // namespace qe
