// The display on a UTF-8 terminal: what is sent for Japanese text, where the
// cursor lands, and what a change in the middle of a row sends.
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "japanese/kanji_commands.h"
#include "support/screen_harness.h"
#include "text/line.h"

namespace qe::test {
namespace {

// "x", 日本, α β (drawn one cell wide), "y".
constexpr const char* MIXED = "x\xc6\xfc\xcb\xdc\xa6\xc1\xa6\xc2y";

TEST(DisplayUtf8, MixedTextAndTheCursor) {
    ScreenHarness h("qetest", 10, 40);
    h.use_utf8();
    h.set_text(MIXED);
    h.update();
    EXPECT_EQ(h.row(0), "x日本α β y");
    EXPECT_NE(h.sent().find("x\xe6\x97\xa5\xe6\x9c\xac\xce\xb1 \xce\xb2 y"), std::string::npos);
    ASSERT_TRUE(h.shows_virtual_screen());
    // The cursor after each character: 1 column for x, 2 for each other.
    int offset = 0;
    for (int column : {1, 3, 5, 7, 9, 10}) {
        offset += MIXED[offset] == 'x' || MIXED[offset] == 'y' ? 1 : 2;
        h.move_dot(0, offset);
        h.update();
        EXPECT_EQ(h.screen().cursor_col(), column) << "offset " << offset;
        ASSERT_TRUE(h.shows_virtual_screen());
    }
}

// A character changed in the middle of a row: only it goes out, whole.
TEST(DisplayUtf8, RepaintInTheMiddleOfARow) {
    ScreenHarness h("qetest", 10, 40);
    h.use_utf8();
    h.set_text("\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xca\xb8\xbe\xcf");  // 日本語の文章
    h.update();
    h.move_dot(0, 6);
    ldelete(h.ed(), 2, 0);
    h.insert("\xa6\xc1");  // の -> α
    h.update();
    EXPECT_EQ(h.row(0), "日本語α 文章");
    ASSERT_TRUE(h.shows_virtual_screen());
    EXPECT_NE(h.sent().find("\xce\xb1 "), std::string::npos);
    EXPECT_EQ(h.sent().find("\xe6\x96\x87"), std::string::npos) << "the unchanged 文 was sent again";
    // And the other way: a wide character over the padded one.
    h.move_dot(0, 6);
    ldelete(h.ed(), 2, 0);
    h.insert("\xa4\xce");
    h.update();
    EXPECT_EQ(h.row(0), "日本語の文章");
    ASSERT_TRUE(h.shows_virtual_screen());
}

// ○ and α are East Asian Ambiguous, ¢ is narrow: with an ambiguous width of
// 2 only ¢ keeps its padding; the reply is checked, and 1 pads them again.
TEST(DisplayUtf8, AmbiguousWidthTwoSendsAmbiguousCharactersUnpadded) {
    ScreenHarness h("qetest", 10, 40);
    h.use_utf8();
    h.set_text("\xa1\xfb\xa6\xc1\xa1\xf1z");  // ○α¢z
    h.update();
    EXPECT_NE(h.sent().find("\xe2\x97\x8b \xce\xb1 \xc2\xa2 z"), std::string::npos);
    struct Case {
        int flags;
        int count;
        const char* reply;
        int status;
        int width;
    };
    const Case cases[] = {
        {arg::DIGITS, 2, "", TRUE, 2},  {arg::DIGITS, 3, "", FALSE, 2}, {0, 1, "1\r", TRUE, 1},
        {0, 1, "2\r", TRUE, 2},          {0, 1, "22\r", FALSE, 2},     {arg::UNIVERSAL, 4, "", FALSE, 2},
    };
    for (const Case& c : cases) {
        h.pty().write_master(c.reply);
        EXPECT_EQ(set_ambiguous_width(h.ed(), c.flags, c.count), c.status) << c.reply << c.count;
        EXPECT_EQ(h.ed().display.ambiguous_width, c.width) << c.reply << c.count;
    }
    h.update();
    EXPECT_NE(h.sent().find("\xe2\x97\x8b\xce\xb1\xc2\xa2 z"), std::string::npos);
    set_ambiguous_width(h.ed(), arg::DIGITS, 1);
    h.update();
    EXPECT_NE(h.sent().find("\xe2\x97\x8b \xce\xb1 \xc2\xa2 z"), std::string::npos);
}

}  // namespace
}  // namespace qe::test
