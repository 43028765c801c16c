// The read check of the converting codes: a line read in Shift-JIS or JIS is
// flagged exactly when the file writer, given the line's EUC result, would
// not write the bytes that were read (for JIS, whatever final bytes the
// escapes use). Each test compares the flag with what the writer really
// writes, over every line built from a set of pieces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/editor.h"
#include "codecs/kanji_lines.h"
#include "japanese/kanji.h"
#include "support/editor_fixture.h"
#include "support/memory_stream.h"

namespace qe::test {
namespace {

using Bytes = std::string;

unsigned char* u(Bytes& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Converts one line as the reader does and writes the result back as the
// file writer does, in memory.
class WriteBack : public testing::Test {
protected:
    EditorFixture f;
    MemoryStream out;

    // Whether the converter flagged the line; *out gets the written bytes.
    bool flagged(Bytes line, int code, Bytes* written) {
        bool back = true;
        int n = static_cast<int>(line.size());
        if (code == KANJI_JIS)
            n = jis_to_euc(u(line), n, &back);
        else
            sjis_to_euc(u(line), n, &back);
        std::size_t start = out.size();
        kanji_file_begin(f.ed());
        kanji_file_write_line(f.ed(), u(line), n, out.get(), code);
        kanji_file_end_line(f.ed(), out.get(), code);
        *written = out.written(start);
        return !back;
    }
};

// Calls `check` with every line of up to `longest` pieces.
void every_line(const std::vector<Bytes>& pieces, int longest, const std::function<void(const Bytes&)>& check) {
    std::function<void(const Bytes&, int)> grow = [&](const Bytes& line, int left) {
        check(line);
        if (left == 0) return;
        for (const Bytes& p : pieces) grow(line + p, left - 1);
    };
    grow("", longest);
}

TEST_F(WriteBack, ShiftJisFlagsExactlyTheLinesThatWouldChange) {
    // Every pair of bytes, then longer lines of bytes that matter: ASCII,
    // lead bytes at the ends of their ranges, half-width katakana, second
    // bytes on each side of the gaps, and bytes no range holds.
    std::vector<Bytes> every_byte;
    for (int c = 0; c < 256; ++c) every_byte.push_back(Bytes(1, static_cast<char>(c)));
    std::vector<Bytes> edges;
    for (int c : {0x41, 0x40, 0x7e, 0x7f, 0x80, 0x81, 0x9e, 0x9f, 0xa0, 0xb1, 0xdf, 0xe0, 0xea, 0xeb, 0xf0, 0xfc, 0xfd, 0xff})
        edges.push_back(Bytes(1, static_cast<char>(c)));
    int lines = 0, changed = 0;
    auto check = [&](const Bytes& line) {
        Bytes out;
        bool flag = flagged(line, KANJI_SJIS, &out);
        ++lines;
        changed += out != line;
        if (flag != (out != line)) ADD_FAILURE() << testing::PrintToString(line) << " flagged " << flag;
    };
    every_line(every_byte, 2, check);
    every_line(edges, 4, check);
    // Both kinds of line were there: the check was put to the test.
    EXPECT_GT(changed, 0);
    EXPECT_GT(lines - changed, 0);
}

TEST_F(WriteBack, JisFlagsExactlyTheLinesThatWouldChange) {
    // The writer is given the final bytes the lines use; other finals are
    // in TypicalLines. Escapes of both kinds, whole and in pieces, bytes of
    // a kanji pair, a byte outside the 94 of a pair, ASCII and 8-bit bytes.
    f.ed().kanji.to_kanji_fileio = 'B';
    f.ed().kanji.to_ascii_fileio = 'B';
    std::vector<Bytes> pieces = {"\x1b$B", "\x1b(B", "\x1b", "$", "(", "B", "\x22", " ", "\xa4", "\x80"};
    int lines = 0, changed = 0;
    every_line(pieces, 5, [&](const Bytes& line) {
        Bytes out;
        bool flag = flagged(line, KANJI_JIS, &out);
        bool differs = out != line;
        ++lines;
        changed += differs;
        if (flag != differs) ADD_FAILURE() << testing::PrintToString(line) << " flagged " << flag;
    });
    EXPECT_GT(changed, 0);
    EXPECT_GT(lines - changed, 0);
}

TEST_F(WriteBack, TypicalLines) {
    struct Case {
        Bytes line;
        int code;
        bool flagged;
    } cases[] = {
        {"a\x82\xa0\x88\x9f", KANJI_SJIS, false},                 // hiragana a, a kanji
        {"\x82", KANJI_SJIS, false},                              // a lone lead byte at the end
        {"\xb1\xb2z", KANJI_SJIS, true},                          // half-width katakana
        {"\x88\x7f", KANJI_SJIS, true},                           // a second byte in the gap
        {"\xe6\x97\xa5\xe6\x9c\xac", KANJI_SJIS, true},           // UTF-8 taken for Shift-JIS
        {"\xf0\x40", KANJI_SJIS, true},                           // outside JIS X 0208
        {"\x1b$B\x24\x22\x1b(Bx", KANJI_JIS, false},
        {"\x1b$@\x24\x22\x1b(J", KANJI_JIS, false},               // other finals
        {"\x1b$B\x24\x22\x1b(Hx\x1b$@\x30\x21\x1b(B", KANJI_JIS, false},  // finals mixed
        {"a\xa4\xa2", KANJI_JIS, true},                           // stray 8-bit bytes
        {"\x1b$B\x24\x22", KANJI_JIS, true},                      // no return to ASCII
        {"\x1b(Bab", KANJI_JIS, true},                            // an escape that changes nothing
        {"\x1b$B\x1b(Bab", KANJI_JIS, true},                      // an escape with nothing after it
        {"\x1b$B\x24\x22\x24\x1b(B", KANJI_JIS, true},            // a lone byte in a kanji run
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(flagged(c.line, c.code, &out), c.flagged) << testing::PrintToString(c.line);
    }
}

TEST(KanjiReadCheck, OnlyConvertedLinesAreChecked) {
    EditorFixture f;
    Editor& ed = f.ed();
    Buffer* bp = ed.cb();
    Bytes katakana = "\xb1\xb2";
    struct Case {
        int expected;
        bool comes_back;
    } cases[] = {{KANJI_SJIS, false}, {KANJI_EUC, true}, {KANJI_NOCONV, true}};
    for (const Case& c : cases) {
        bp->kanji_code = KANJI_NIL;
        ed.kanji.expected_code = c.expected;
        kanji_read_begin(ed, bp);
        Bytes line = katakana;
        kanji_read_line(ed, u(line), 2, bp);
        EXPECT_EQ(ed.kanji.read_comes_back, c.comes_back) << c.expected;
    }
    // Undecided lines pass unchanged; the Shift-JIS line that decides is
    // checked, and a new read starts afresh.
    bp->kanji_code = KANJI_NIL;
    ed.kanji.expected_code = KANJI_T;
    kanji_read_begin(ed, bp);
    EXPECT_TRUE(ed.kanji.read_comes_back);
    Bytes plain = "plain";
    kanji_read_line(ed, u(plain), 5, bp);
    EXPECT_TRUE(ed.kanji.read_comes_back);
    Bytes sjis = "\x88\x9f\xb1";  // a kanji decides, then a katakana
    kanji_read_line(ed, u(sjis), 3, bp);
    EXPECT_EQ(bp->kanji_code, KANJI_SJIS);
    EXPECT_TRUE(ed.kanji.read_comes_back);  // the katakana ends the line: written as it is
    Bytes more = "\xb1x";
    kanji_read_line(ed, u(more), 2, bp);
    EXPECT_FALSE(ed.kanji.read_comes_back);
}

}  // namespace
}  // namespace qe::test
