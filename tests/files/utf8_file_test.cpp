// UTF-8 files: detection, lossless editing with characters that have no
// JIS X 0208 pair, the private pairs they are given, and saves in a code
// that cannot hold them.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "files/file_fixture.h"
#include "files/files.h"
#include "codecs/private_chars.h"
#include "codecs/unicode.h"
#include "japanese/kanji.h"

namespace qe::test {
namespace {

using Utf8File = FileTest;

// 65535 bytes of ASCII lines: a character after them lies across the
// pieces in which the whole file is checked.
std::string ascii_lines_of_65535_bytes() {
    std::string s;
    for (int i = 0; i < 63; ++i) s += std::string(1023, 'a') + "\n";
    return s + std::string(1023, 'a');
}

TEST_F(Utf8File, Detection) {
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    } cases[] = {
        {"ASCII", "plain text\nmore\n", KANJI_NIL},
        {"Japanese", "abc\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n", KANJI_UTF8},
        {"a BOM and ASCII", "\xef\xbb\xbf" "abc\n", KANJI_UTF8},
        {"an emoji", "\xf0\x9f\x98\x80\n", KANJI_UTF8},
        {"a character across pieces", ascii_lines_of_65535_bytes() + "\xe6\x97\xa5\n", KANJI_UTF8},
        {"a bad one across pieces", ascii_lines_of_65535_bytes() + "\xe6\x97\x28\n", KANJI_SJIS},
        {"EUC", "\xa4\xa2\xa4\xa4\n", KANJI_EUC},
        {"Shift-JIS", "\x82\xa0\x82\xa2\n", KANJI_SJIS},
        // Not valid UTF-8 from start to end: detected as before.
        {"valid, then a stray byte", "\xe6\x97\xa5\n\xe6\x97\xa5\xff\n", KANJI_SJIS},
        {"cut at the end", "\xe6\x97\xa5\xe6\x9c", KANJI_SJIS},
        {"an overlong form", "\xc0\xaf\xe6\x97\xa5", KANJI_EUC},
        {"a surrogate", "\xed\xa0\x80\n", KANJI_SJIS},
        {"past U+10FFFF", "\xf4\x90\x80\x80\n", KANJI_EUC},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = d.write("d" + std::to_string(n++), c.bytes);
        find(path);
        EXPECT_EQ(ed.cb()->kanji_code, c.code);
        if (c.code == KANJI_UTF8) {
            EXPECT_FALSE(ed.cb()->read_only());
            EXPECT_EQ(mode_line().substr(42, 4), "(UEE");
        }
    }
}

// Japanese, an emoji, "①", "～" (U+FF5E), "é", a BOM and CRLF lines: edited
// in one place and saved, every other byte stays.
TEST_F(Utf8File, EditedInOnePlaceAndSavedByteForByte) {
    const std::string first = "\xef\xbb\xbf\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80 \xe2\x91\xa0 "
                              "\xef\xbd\x9e caf\xc3\xa9\r\n";
    const std::string rest = "\xe3\x81\x8b\xe3\x81\xaa\r\nlast \xe2\x80\x94 line";
    std::string path = d.write("u.txt", first + rest);
    find(path);
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_UTF8);
    EXPECT_FALSE(ed.cb()->read_only());
    EXPECT_EQ(f.echo_line(), "(Read 2 lines)");
    // Each character is one 2-byte character and the BOM is none: C-f steps
    // over 日本語, the blank and the emoji, then "X" goes in before the next
    // blank.
    f.type(std::string(5, '\x06') + "X");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "Wrote " + path);
    const std::string edited = "\xef\xbb\xbf\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80X \xe2\x91\xa0 "
                               "\xef\xbd\x9e caf\xc3\xa9\r\n";
    EXPECT_TRUE(TempDir::read(path) == edited + rest);
}

// One table for the whole editor: the same character has the same pair in
// every buffer, so text copied between buffers keeps its characters.
TEST_F(Utf8File, PrivatePairsAreSharedByBuffers) {
    std::string a = d.write("a.txt", "\xf0\x9f\x98\x80\n");
    std::string b = d.write("b.txt", "\xc3\xa9\xf0\x9f\x98\x80\n");
    find(a);
    std::string a_text = f.text();
    find(b);
    EXPECT_EQ(f.text().substr(2, 2), a_text.substr(0, 2));
    EXPECT_EQ(ed.kanji.private_chars.chars.size(), 2u);
    // Copy b's line into a and save.
    f.type("\x0b\x18" "b" "a.txt\r\x19");
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(a), "\xc3\xa9\xf0\x9f\x98\x80\xf0\x9f\x98\x80\n");
}

// When every private pair is taken, the read stops and the buffer is
// read-only.
TEST_F(Utf8File, ExhaustedPrivatePairsStopTheRead) {
    std::string text = "first\n";
    for (uint32_t i = 0; i <= PRIVATE_PAIRS; ++i) {
        unsigned char u[4];
        text.append(reinterpret_cast<char*>(u), static_cast<std::size_t>(utf8_encode(0x10000 + i, u)));
        if (i % 100 == 99) text += '\n';
    }
    std::string path = d.write("many.txt", text + "\nlast line\n");
    find(path);
    EXPECT_EQ(f.echo_line(), "No pair left for a character: file partly read; buffer made read-only");
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(f.text().find("last line"), std::string::npos);
}

// A save in a code that cannot hold a private pair is refused, naming the
// line, and nothing is written or moved.
TEST_F(Utf8File, ASaveInAnotherCodeIsRefused) {
    const std::string bytes = "ok\n\xe6\x97\xa5 caf\xc3\xa9\n";
    std::string path = d.write("r.txt", bytes);
    find(path);
    ed.cb()->kanji_code = KANJI_EUC;
    f.type("x");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "Line 2 holds a character that EUC cannot hold; not written");
    EXPECT_EQ(TempDir::read(path), bytes);
    EXPECT_FALSE(TempDir::exists(path + "~"));
    f.type(std::string(WRITE_FILE) + d.file("other.txt") + "\r");
    EXPECT_FALSE(TempDir::exists(d.file("other.txt")));
    EXPECT_TRUE(ed.cb()->changed());
    // Back in UTF-8 it saves.
    ed.cb()->kanji_code = KANJI_UTF8;
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "x" + bytes);
}

// Forced UTF-8 on a file that is not: the bytes stay, and the buffer is
// read-only, since a save would change them.
TEST_F(Utf8File, ForcedOnAFileThatIsNotUtf8) {
    std::string path = d.write("e.txt", "\xa4\xa2 euc\n");
    find(path, std::string(C_U) + "6");
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_UTF8);
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(f.echo_line(), "File holds bytes that UTF-8 conversion would change; buffer made read-only");
    EXPECT_EQ(f.text(), "\xa4\xa2 euc\n");
}

// With UTF-8 as the default file code (as a UTF-8 locale makes it), a new
// file is saved in UTF-8, while a file in another code keeps its own.
TEST_F(Utf8File, DefaultCodeUtf8) {
    ed.kanji.default_fileio_code = KANJI_UTF8;
    std::string path = d.file("new.txt");
    find(path);
    EXPECT_EQ(mode_line().substr(42, 5), "(UEE:");
    f.type("\xc6\xfc\xcb\xdc");  // 日本 from an EUC keyboard
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "\xe6\x97\xa5\xe6\x9c\xac");
    std::string euc = d.write("euc.txt", "\xa4\xa2\n");
    find(euc);
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_EUC);
    std::string ascii = d.write("ascii.txt", "plain\n");
    find(ascii);
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_UTF8);
}

}  // namespace
}  // namespace qe::test
