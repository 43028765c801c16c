// The display output conversion and keyboard input in each code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "japanese/kanji.h"
#include "codecs/kanji_input.h"
#include "codecs/private_chars.h"
#include "codecs/unicode.h"
#include "display/terminal_codes.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

class Display : public testing::Test {
protected:
    EditorFixture f;
    Editor& ed = f.ed();

    std::string send(std::string_view text, int shift_after = -1) {
        ttflush(ed.term);
        ed.term.captured.clear();
        for (unsigned char c : text) kanji_display_putc(ed, c);
        if (shift_after >= 0) kanji_display_shift(ed, shift_after);
        ttflush(ed.term);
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

// Every 2-byte character keeps its two cells: a one-cell character is
// followed by a space, a pair with no character shows as the geta mark, and
// no byte 0x80..0xFF goes out alone.
TEST_F(Display, Utf8) {
    ed.kanji.display_code = KANJI_UTF8;
    EXPECT_EQ(send("x\xa4\xa2\xa1\xc1y"), "x\xe3\x81\x82\xe3\x80\x9cy");  // あ, WAVE DASH
    EXPECT_EQ(send("\xa6\xc1\xa7\xa1\xa1\xc6"), "\xce\xb1 \xd0\x90 \xe2\x80\x98 ");  // α А ‘
    EXPECT_EQ(send("\xa9\xa1\xf5\xa1"), "\xe3\x80\x93\xe3\x80\x93");  // unassigned rows
    EXPECT_EQ(send("\x85\xa0\xff"), "???");
    EXPECT_EQ(send("a\xa4", 0), "a?");  // a lone first byte at a row's end
    EXPECT_EQ(send("\xa4\xa2", 1), "\xe3\x81\x82");  // no escapes outside JIS
}

// A private pair shows as its character on a UTF-8 terminal (the geta mark
// for one that takes no cell, like the BOM), as the geta mark elsewhere.
TEST_F(Display, PrivatePairs) {
    int e1, e2;
    std::string pairs;
    for (uint32_t cp : {0x1f600u, 0xe9u, 0xfeffu}) {
        ASSERT_TRUE(private_pair(ed.kanji.private_chars, cp, &e1, &e2));
        pairs += {static_cast<char>(e1), static_cast<char>(e2)};
    }
    ed.kanji.display_code = KANJI_UTF8;
    EXPECT_EQ(send(pairs), "\xf0\x9f\x98\x80\xc3\xa9 \xe3\x80\x93");
    ed.kanji.display_code = KANJI_EUC;
    EXPECT_EQ(send(pairs + "\xf5\xa4"), "\xa2\xae\xa2\xae\xa2\xae\xf5\xa4");  // an unused pair is left alone
    ed.kanji.display_code = KANJI_SJIS;
    EXPECT_EQ(send(pairs.substr(0, 2)), "\x81\xac");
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

// Every JIS X 0208 character typed in UTF-8 comes back as its pair.
TEST(KeyboardInput, Utf8EveryCharacter) {
    KanjiInput in;
    int count = 0;
    for (int e1 = 0xa1; e1 <= 0xfe; ++e1) {
        for (int e2 = 0xa1; e2 <= 0xfe; ++e2) {
            uint32_t cp = jis_unicode(e1, e2);
            if (!cp) continue;
            unsigned char u[4];
            int n = utf8_encode(cp, u);
            for (int i = 0; i < n - 1; ++i) ASSERT_EQ(kanji_input_step(in, KANJI_UTF8, u[i]).key_count, 0);
            KeyStep s = kanji_input_step(in, KANJI_UTF8, u[n - 1]);
            ASSERT_EQ(s.key_count, 2);
            ASSERT_EQ((s.keys[0] << 8) | s.keys[1], (e1 << 8) | e2);
            ASSERT_FALSE(s.bell);
            ++count;
        }
    }
    EXPECT_EQ(count, 6879);
}

// Malformed input is dropped with the bell, and a byte that cuts a
// sequence short is read again.
TEST(KeyboardInput, Utf8Malformed) {
    using V = std::vector<int>;
    struct Case {
        std::string bytes;
        V keys;
        int bells;
    } cases[] = {
        {"a\xe3\x81\x82\x01", {'a', 0xa4, 0xa2, 1}, 0},
        {"\x80x", {'x'}, 1},
        {"\xe3\x81x", {'x'}, 1},
        {"\xe3\x81\xe3\x81\x82", {0xa4, 0xa2}, 1},
        {"\xc0\x80z", {'z'}, 2},
        {"\xed\xa0\x80z", {'z'}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EditorFixture f;
        f.ed().kanji.input_code = KANJI_UTF8;
        EXPECT_EQ(keys(f, c.bytes, static_cast<int>(c.keys.size())), c.keys);
        EXPECT_TRUE(f.ed().term.script.empty());
        EXPECT_EQ(f.bells(), c.bells);
    }
}

// Typed into a buffer, a character arrives as one 2-byte character; one
// with no JIS X 0208 pair takes a private pair, the same one each time,
// and when every private pair is taken it rings the bell.
TEST(KeyboardInput, Utf8TypedWithPrivatePairs) {
    EditorFixture f;
    Editor& ed = f.ed();
    ed.kanji.input_code = KANJI_UTF8;
    f.type("\xe6\x97\xa5\xc3\xa9 \xf0\x9f\x98\x80\xc3\xa9");  // 日é 😀é
    EXPECT_EQ(f.text(), "\xc6\xfc\xf5\xa1 \xf5\xa2\xf5\xa1");
    EXPECT_EQ(f.bells(), 0);
    while (ed.kanji.private_chars.chars.size() < PRIVATE_PAIRS) {
        int e1, e2;
        ASSERT_TRUE(private_pair(ed.kanji.private_chars, 0x10000 + static_cast<uint32_t>(ed.kanji.private_chars.chars.size()), &e1, &e2));
    }
    f.type("\xe2\x91\xa0x\xc3\xa9");  // ① has no pair left; é keeps its own
    EXPECT_EQ(f.text(), "\xc6\xfc\xf5\xa1 \xf5\xa2\xf5\xa1x\xf5\xa1");
    EXPECT_EQ(f.bells(), 1);
    int e1, e2;
    ASSERT_TRUE(private_pair(ed.kanji.private_chars, 0x10000 + PRIVATE_PAIRS - 1, &e1, &e2));
    EXPECT_EQ((e1 << 8) | e2, 0xfefe);  // the last pair of the last row
}

TEST(KanjiLocale, CodeOfTheEnvironment) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        int code;
    } cases[] = {
        {nullptr, nullptr, nullptr, KANJI_NIL},
        {nullptr, nullptr, "C", KANJI_NIL},
        {nullptr, nullptr, "C.UTF-8", KANJI_UTF8},
        {nullptr, nullptr, "ja_JP.utf8", KANJI_UTF8},
        {nullptr, nullptr, "en_US.Utf-8@euro", KANJI_UTF8},
        {nullptr, nullptr, "ja_JP.eucJP", KANJI_EUC},
        {nullptr, nullptr, "ja_JP.EUC-JP", KANJI_EUC},
        {nullptr, nullptr, "ja_JP.SJIS", KANJI_SJIS},
        {nullptr, nullptr, "ja_JP.Shift_JIS", KANJI_SJIS},
        {nullptr, nullptr, "ja_JP.cp932", KANJI_SJIS},
        {nullptr, nullptr, "ja_JP.ISO-2022-JP", KANJI_NIL},
        {nullptr, nullptr, "ja_JP", KANJI_NIL},
        // The first that is set and not empty decides, even with no codeset.
        {"", "ja_JP.eucJP", "C.UTF-8", KANJI_EUC},
        {"C", "ja_JP.eucJP", "C.UTF-8", KANJI_NIL},
        {nullptr, "", "ja_JP.SJIS", KANJI_SJIS},
        {"ja_JP.UTF-8", "C", "C", KANJI_UTF8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-")
                                        << " " << (c.lang ? c.lang : "-"));
        EXPECT_EQ(kanji_locale_code(c.lc_all, c.lc_ctype, c.lang), c.code);
    }
}

TEST(KeyboardInput, ResetDropsAHalfReadCharacter) {
    EditorFixture f;
    EXPECT_EQ(keys(f, "\xa4\xa2x", 1), std::vector<int>{0xa4});
    kanji_input_reset(f.ed());
    EXPECT_EQ(keys(f, "", 1), std::vector<int>{'x'});
}

}  // namespace
}  // namespace qe::test
