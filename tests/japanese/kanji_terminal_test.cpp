// The display output conversion and keyboard input in each code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "japanese/kanji.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

class Display : public testing::Test {
protected:
    EditorFixture f;
    Editor& ed = f.ed();

    std::string send(std::string_view text, int shift_after = -1) {
        ttflush(ed);
        ed.term.captured.clear();
        for (unsigned char c : text) kanji_display_putc(ed, c);
        if (shift_after >= 0) kanji_display_shift(ed, shift_after);
        ttflush(ed);
        std::string out = ed.term.captured;
        ed.term.captured.clear();
        return out;
    }
};

TEST_F(Display, EachCode) {
    ed.kanji.display_code = KANJI_EUC;
    EXPECT_EQ(send("\xa4\xa2x"), "\xa4\xa2x");
    ed.kanji.display_code = KANJI_SJIS;
    EXPECT_EQ(send("\xa4\xa2x"), "\x82\xa0x");
    ed.kanji.display_code = KANJI_NOCONV;
    EXPECT_EQ(send("\xa4\xa2x"), "\xa4\xa2x");
}

TEST_F(Display, JisEscapesAndSelectCharacters) {
    ed.kanji.display_code = KANJI_JIS;
    EXPECT_EQ(send("x\xa4\xa2\xb0\xa1y"), "x\x1b$@\x24\x22\x30\x21\x1b(Jy");
    // A row that ends in a kanji run returns to ASCII when told so.
    EXPECT_EQ(send("\xa4\xa2", 0), "\x1b$@\x24\x22\x1b(J");
    // A partial row followed by kanji stays in kanji.
    EXPECT_EQ(send("", 1), "\x1b$@");
    EXPECT_EQ(send("\xa4\xa2", 0), "\x24\x22\x1b(J");
    ed.kanji.to_kanji_display = 'B';
    ed.kanji.to_ascii_display = 'H';
    EXPECT_EQ(send("\xa4\xa2z"), "\x1b$B\x24\x22\x1b(Hz");
    // A lone first byte at a row's end goes out as it is.
    EXPECT_EQ(send("a\xa4", 0), "a\xa4");
    ed.kanji.display_code = KANJI_EUC;
    EXPECT_EQ(send("\xa4\xa2", 1), "\xa4\xa2");  // no escapes outside JIS
}

std::vector<int> keys(EditorFixture& f, std::string_view bytes, int count) {
    f.queue(bytes);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(kanji_input_getc(f.ed()));
    return out;
}

TEST(KeyboardInput, EachCode) {
    using V = std::vector<int>;
    struct Case {
        int code;
        std::string bytes;
        V keys;
    } cases[] = {
        {KANJI_EUC, "\xa4\xa2x", {0xa4, 0xa2, 'x'}},
        {KANJI_SJIS, "\x82\xa0\xb1x", {0xa4, 0xa2, 0xb1, 'x'}},
        {KANJI_NOCONV, "\xa4\x82", {0xa4, 0x82}},
        {KANJI_NIL, "\x82\xa0", {0x82, 0xa0}},
        // JIS: the escapes are consumed, kanji come out with bit 7 set.
        {KANJI_JIS, "\x1b$B\x24\x22\x30\x21\x1b(Bx", {0xa4, 0xa2, 0xb0, 0xa1, 'x'}},
        {KANJI_JIS, "\x1b$@\x24\x22\x1b(Jy\x1b(Hz", {0xa4, 0xa2, 'y', 'z'}},
        // Other ESC sequences pass through in the order typed.
        {KANJI_JIS, "\x1bx", {0x1b, 'x'}},
        {KANJI_JIS, "\x1b$x", {0x1b, '$', 'x'}},
        {KANJI_JIS, "\x1b(x", {0x1b, '(', 'x'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EditorFixture f;
        f.ed().kanji.input_code = c.code;
        EXPECT_EQ(keys(f, c.bytes, static_cast<int>(c.keys.size())), c.keys);
        EXPECT_FALSE(f.ed().kanji.input_pending);
    }
}

// On a JIS keyboard the escape back to ASCII brings the display up to date
// before the next key is handed on; the escape into kanji does not.
TEST(KeyboardInput, JisReturnToAsciiRedraws) {
    EditorFixture f;
    f.ed().kanji.input_code = KANJI_JIS;
    set_buffer_text(f.ed(), "first");
    EXPECT_EQ(keys(f, "\x1b$B\x24\x22", 2), (std::vector<int>{0xa4, 0xa2}));
    EXPECT_EQ(f.row(0), "");
    EXPECT_EQ(keys(f, "\x1b(Jx", 1), std::vector<int>{'x'});
    EXPECT_EQ(f.row(0), "first");
}

TEST(KeyboardInput, ResetDropsAHalfReadCharacter) {
    EditorFixture f;
    EXPECT_EQ(keys(f, "\xa4\xa2x", 1), std::vector<int>{0xa4});
    kanji_input_reset(f.ed());
    EXPECT_EQ(keys(f, "", 1), std::vector<int>{'x'});
}

}  // namespace
}  // namespace qe::test
