// File names between the file system's code and the internal one.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "codecs/file_name_code.h"
#include "japanese/kanji.h"

namespace qe::test {
namespace {

struct NameCase {
    const char* what;
    int code;
    std::string system;  // the bytes on the system
    std::string shown;   // the internal form
};

// EUC of メモ, 日本 and 表.
const std::string MEMO = "\xa5\xe1\xa5\xe2";
const std::string NIHON = "\xc6\xfc\xcb\xdc";
const std::string HYOU = "\xc9\xbd";

const NameCase kNames[] = {
    {"ASCII", KANJI_UTF8, "/tmp/a-b.txt", "/tmp/a-b.txt"},
    {"UTF-8 Japanese", KANJI_UTF8, "/d/\xe6\x97\xa5\xe6\x9c\xac/\xe3\x83\xa1\xe3\x83\xa2.txt", "/d/" + NIHON + "/" + MEMO + ".txt"},
    {"UTF-8 emoji (no JIS X 0208 pair)", KANJI_UTF8, "a\xf0\x9f\x98\x80" "b", "a\\xF0\\x9F\\x98\\x80b"},
    {"UTF-8 invalid bytes", KANJI_UTF8, "x\xff\xe3\x83" "y", "x\\xFF\\xE3\\x83y"},
    {"UTF-8 a Latin-1 byte", KANJI_UTF8, "caf\xe9", "caf\\xE9"},
    {"a backslash that reads as an escape", KANJI_UTF8, "a\\x41\\y\\x4", "a\\x5Cx41\\y\\x4"},
    {"Shift-JIS Japanese", KANJI_SJIS, "\x93\xfa\x96\x7b_\x83\x81\x83\x82", NIHON + "_" + MEMO},
    {"Shift-JIS 0x5C as a second byte", KANJI_SJIS, "\x95\x5cx41", HYOU + "x41"},
    {"Shift-JIS half-width katakana", KANJI_SJIS, "\xb1.txt", "\\xB1.txt"},
    {"Shift-JIS lead byte at the end", KANJI_SJIS, "a\x93", "a\\x93"},
    {"Shift-JIS lead byte that wraps", KANJI_SJIS, "\xf0\x40", "\\xF0@"},
    {"Shift-JIS user-defined rows", KANJI_SJIS, "\xeb\x40", "\\xEB@"},
    {"EUC user-defined rows", KANJI_EUC, "\xf5\xa1", "\\xF5\\xA1"},
    {"EUC Japanese", KANJI_EUC, MEMO + ".c", MEMO + ".c"},
    {"EUC single-shift kana", KANJI_EUC, "\x8e\xb1", "\\x8E\\xB1"},
    {"EUC lone first byte", KANJI_EUC, "z\xa5", "z\\xA5"},
    {"no code: bytes as they are", KANJI_NOCONV, "\xe3\x83\xa1\\x41\xff", "\xe3\x83\xa1\\x41\xff"},
};

TEST(FileNameCode, ShownAndBackToTheSameBytes) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.what);
        KanjiState k;
        k.name_code = c.code;
        EXPECT_EQ(name_shown(k, c.system), c.shown);
        std::string back;
        ASSERT_TRUE(name_for_system(k, c.shown, back));
        EXPECT_EQ(back, c.system);
    }
}

// Every two-byte name comes back from its shown form, in every code: no
// name can be shown in a way that opens another file.
TEST(FileNameCode, EveryTwoByteNameComesBack) {
    for (int code : {KANJI_UTF8, KANJI_SJIS, KANJI_EUC}) {
        KanjiState k;
        k.name_code = code;
        for (int a = 1; a < 256; ++a) {
            for (int b = 1; b < 256; ++b) {
                std::string name{static_cast<char>(a), static_cast<char>(b)};
                std::string back;
                ASSERT_TRUE(name_for_system(k, name_shown(k, name), back)) << code << ' ' << a << ' ' << b;
                ASSERT_EQ(back, name) << code << ' ' << a << ' ' << b;
            }
        }
    }
}

TEST(FileNameCode, TypedNamesWithNoFormAreRefused) {
    struct Case {
        const char* what;
        int code;
        std::string typed;
    } cases[] = {
        {"a lone first byte", KANJI_UTF8, "a\xa5"},
        {"a byte of 0x80..0xA0", KANJI_UTF8, "a\x85"},
        {"a pair with no character", KANJI_UTF8, "\xa9\xa1"},
        {"a pair Shift-JIS does not give back", KANJI_SJIS, "\xa1\x41"},
        {"a user-defined pair in Shift-JIS", KANJI_SJIS, "\xf5\xa1"},
        {"a user-defined pair in EUC", KANJI_EUC, "\xfe\xfe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KanjiState k;
        k.name_code = c.code;
        std::string out;
        EXPECT_FALSE(name_for_system(k, c.typed, out));
    }
}

// A character typed on a UTF-8 keyboard that JIS X 0208 lacks has a
// private pair; a name holding it gets the character's UTF-8 bytes.
TEST(FileNameCode, APrivatePairTypedGivesItsCharacter) {
    KanjiState k;
    k.name_code = KANJI_UTF8;
    int e1 = 0, e2 = 0;
    ASSERT_TRUE(private_pair(k.private_chars, 0x1f600, &e1, &e2));
    std::string out;
    ASSERT_TRUE(name_for_system(k, std::string{'a', static_cast<char>(e1), static_cast<char>(e2)}, out));
    EXPECT_EQ(out, "a\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace qe::test
