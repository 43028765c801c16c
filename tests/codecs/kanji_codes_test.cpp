// The table of kanji codes: each row is found by its names, and detection
// gives only codes whose rows say it can.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codecs/kanji_codes.h"
#include "codecs/kanji_lines.h"

namespace qe {
namespace {

TEST(KanjiCodes, RowsAreFoundByTheirNamesOnly) {
    for (const KanjiCodeRow& r : kanji_codes) {
        EXPECT_EQ(kanji_code_named(r.upper_name), r.code) << r.long_name;
        EXPECT_EQ(kanji_code_named(r.lower_name), r.code) << r.long_name;
    }
    for (const char* reply : {"JIS ", "Jis", "", "shift_jis", "7"}) EXPECT_EQ(kanji_code_named(reply), -1) << reply;
    EXPECT_EQ(kanji_long_name(KANJI_CODE_COUNT), std::string("?"));
    EXPECT_EQ(kanji_letter(-1), '?');
}

TEST(KanjiCodes, DetectionGivesOnlyDetectedCodes) {
    std::mt19937 rng(7);
    for (int t = 0; t < 20000; ++t) {
        std::vector<unsigned char> line(1 + rng() % 6);
        for (auto& b : line) b = static_cast<unsigned char>(rng() % 4 == 0 ? 0x1b : rng());
        if (line.size() > 1 && rng() % 3 == 0) line[1] = '$';
        int code = kanji_detect(line.data(), static_cast<int>(line.size()));
        ASSERT_TRUE(code == KANJI_NIL || kanji_codes[code].detected) << code;
    }
}

}  // namespace
}  // namespace qe
