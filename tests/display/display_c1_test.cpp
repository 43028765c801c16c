// C1 control bytes (0x80..0x9F) that are no part of a character never reach
// a terminal as they are: text, buffer names and messages show them as '~'
// and a letter, and a pair whose second byte is no character byte shows as
// the geta mark, on every display code but UTF-8 (which has its own marks).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/editor.h"
#include "japanese/kanji.h"
#include "display/echo.h"
#include "support/screen_harness.h"

namespace qe::test {
namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(QE_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool holds_c1(const std::string& bytes) {
    for (unsigned char b : bytes)
        if (b >= 0x80 && b <= 0x9f) return true;
    return false;
}

struct Code {
    int code;
    const char* name;
};

class C1Bytes : public ::testing::TestWithParam<Code> {};

TEST_P(C1Bytes, AreShownEscapedInTextNamesAndMessages) {
    ScreenHarness h("qetest", 10, 40);
    h.ed().kanji.display_code = GetParam().code;
    std::string text = fixture("c1.txt");
    ASSERT_FALSE(text.empty());
    text.pop_back();  // the final newline
    h.set_text(text);
    h.ed().cb()->name = "c1\x9b\x9d.txt";
    h.ed().display.full_redraw = true;
    h.update();
    echo_print(h.ed(), "Wrote %s", h.ed().cb()->name.c_str());
    h.collect();
    EXPECT_FALSE(holds_c1(h.sent())) << h.screen().dump();
    EXPECT_EQ(h.row(0), "E~[31mRED9B");
    EXPECT_EQ(h.row(1), "G~]0;OSC9D^GH");
    EXPECT_EQ(h.row(2), "I~[2J");
    EXPECT_EQ(h.row(8).substr(5, 14), "Qe: c1~[~].txt");
    EXPECT_EQ(h.row(9), "Wrote c1~[~].txt");
}

INSTANTIATE_TEST_SUITE_P(DisplayCodes, C1Bytes,
                         ::testing::Values(Code{KANJI_EUC, "EUC"}, Code{KANJI_SJIS, "SJIS"}, Code{KANJI_JIS, "JIS"},
                                           Code{KANJI_NOCONV, "NoConversion"}),
                         [](const ::testing::TestParamInfo<Code>& info) { return std::string(info.param.name); });

// A pair with a second byte 0x80..0x9F: in JIS, clearing bit 7 would send
// ESC; it goes out as the geta mark, and the layout keeps its two cells.
TEST(C1Bytes, APairWithAControlSecondByteIsTheGetaMark) {
    for (int code : {KANJI_EUC, KANJI_JIS, KANJI_NOCONV}) {
        ScreenHarness h("qetest", 10, 40);
        h.ed().kanji.display_code = code;
        h.set_text("a\xa4\x9b" "b");
        h.ed().display.full_redraw = true;
        h.update();
        const std::string geta = code == KANJI_JIS ? "\x1b$@\x22\x2e\x1b(Jb" : "\xa2\xae" "b";
        EXPECT_NE(h.sent().find(geta), std::string::npos) << code;
        EXPECT_EQ(h.sent().find("\x24\x1b"), std::string::npos) << code;
        EXPECT_FALSE(holds_c1(h.sent())) << code;
    }
}

}  // namespace
}  // namespace qe::test
