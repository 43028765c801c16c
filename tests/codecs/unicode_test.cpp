// The JIS X 0208 <-> Unicode table against iconv, the cell widths, and the
// UTF-8 decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/unicode.h"
#include "support/iconv_converter.h"

namespace qe::test {
namespace {

TEST(JisUnicode, EveryPairAsIconvHasIt) {
    Converter to_utf8("EUC-JP", "UTF-8");
    Converter from_utf8("UTF-8", "EUC-JP");
    int mapped = 0;
    for (int e1 = 0xa1; e1 <= 0xfe; ++e1) {
        for (int e2 = 0xa1; e2 <= 0xfe; ++e2) {
            std::string pair{static_cast<char>(e1), static_cast<char>(e2)}, utf8;
            uint32_t cp = jis_unicode(e1, e2);
            if (!to_utf8.run(pair, &utf8)) {
                EXPECT_EQ(cp, 0u) << std::hex << e1 << e2;
                continue;
            }
            ++mapped;
            unsigned char bytes[4];
            ASSERT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(utf8_encode(cp, bytes))),
                      utf8)
                << std::hex << e1 << e2;
            // The reverse gives the same pair back, as iconv does.
            int r1 = 0, r2 = 0;
            ASSERT_TRUE(unicode_jis(cp, &r1, &r2));
            EXPECT_EQ((r1 << 8) | r2, (e1 << 8) | e2);
            std::string back;
            ASSERT_TRUE(from_utf8.run(utf8, &back));
            EXPECT_EQ(back, pair);
        }
    }
    EXPECT_EQ(mapped, 6879);
    EXPECT_EQ(jis_unicode(0xa1, 0xc1), 0x301cu);  // WAVE DASH, as the C library maps it
    int e1, e2;
    // Characters with no pair, among them iconv's many-to-one FULLWIDTH TILDE.
    for (uint32_t cp : {0xe9u, 0x2460u, 0xff5eu, 0x1f600u, 0x20acu}) EXPECT_FALSE(unicode_jis(cp, &e1, &e2)) << cp;
    // Outside the 94 x 94 pairs.
    EXPECT_EQ(jis_unicode(0xa0, 0xa1), 0u);
    EXPECT_EQ(jis_unicode(0xa4, 'x'), 0u);
}

TEST(JisUnicode, CellsFollowEastAsianWidth) {
    struct Case {
        uint32_t cp;
        int cells;
    } cases[] = {
        {'a', 1},     {0xe9, 1},    {0x3b1, 1} /* Greek: ambiguous */, {0x416, 1} /* Cyrillic */,
        {0x2018, 1},  {0x25cb, 1},  {0x3042, 2} /* hiragana */,       {0x4e9c, 2},
        {0x3000, 2},  {0x3013, 2},  {0xff21, 2} /* fullwidth A */,     {0xff76, 1} /* halfwidth ka */,
        {0x1f600, 2}, {0x20000, 2}, {0x1100, 2},                       {0x10ffff, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(unicode_cells(c.cp), c.cells) << std::hex << c.cp;
    // Characters with no cell of their own: marks, format characters, C1.
    for (uint32_t cp : {0x301u, 0x3099u, 0x200du, 0xfeffu, 0x85u, 0x2028u, 0xe0100u})
        EXPECT_TRUE(unicode_zero_width(cp)) << std::hex << cp;
    for (uint32_t cp : {0x41u, 0xe9u, 0x3042u, 0x1f600u, 0x3013u}) EXPECT_FALSE(unicode_zero_width(cp)) << std::hex << cp;
}

// Bytes through the decoder: C for a character, M for more, B for a bad
// byte, R for a bad sequence that the byte after it begins again.
std::string steps(const std::string& bytes, std::vector<uint32_t>* chars = nullptr) {
    Utf8Decoder d;
    std::string out;
    for (unsigned char b : bytes) {
        switch (utf8_step(d, b)) {
        case Utf8Step::More: out += 'M'; break;
        case Utf8Step::Char:
            out += 'C';
            if (chars) chars->push_back(d.cp);
            break;
        case Utf8Step::Bad: out += 'B'; break;
        case Utf8Step::BadRetry: out += 'R'; break;
        }
    }
    return out;
}

TEST(Utf8Decoder, ShortestFormsOnly) {
    struct Case {
        std::string bytes;
        std::string steps;
    } cases[] = {
        {"a\xc3\xa9", "CMC"},
        {"\xe3\x81\x82", "MMC"},
        {"\xf0\x9f\x98\x80", "MMMC"},
        {"\xf4\x8f\xbf\xbf", "MMMC"},   // U+10FFFF
        {"\x80", "B"},                  // a continuation byte alone
        {"\xc0\x80\xc1\xbf", "BBBB"},   // overlong two-byte forms
        {"\xe0\x9f\xbf", "MRB"},        // overlong three-byte form
        {"\xed\xa0\x80", "MRB"},        // a surrogate
        {"\xf4\x90\x80\x80", "MRBB"},   // past U+10FFFF
        {"\xf5\xff\xfe", "BBB"},
        {"\xe3\x81" "a", "MMR"},        // cut short by ASCII
    };
    for (const Case& c : cases) EXPECT_EQ(steps(c.bytes), c.steps) << testing::PrintToString(c.bytes);
    std::vector<uint32_t> chars;
    steps("\xe3\x81\x82\xf0\x9f\x98\x80", &chars);
    EXPECT_EQ(chars, (std::vector<uint32_t>{0x3042, 0x1f600}));
    uint32_t cp = 0;
    EXPECT_EQ(utf8_char(reinterpret_cast<const unsigned char*>("\xe3\x81\x82z"), 4, &cp), 3);
    EXPECT_EQ(cp, 0x3042u);
    EXPECT_EQ(utf8_char(reinterpret_cast<const unsigned char*>("\xe3\x81"), 2, &cp), 0);  // cut at the end
}

}  // namespace
}  // namespace qe::test
