// Detection, the pair arithmetic, the line converters of file input and the
// output state machine of the file writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "core/editor.h"
#include "codecs/kanji_lines.h"
#include "japanese/kanji.h"
#include "support/editor_fixture.h"
#include "support/memory_stream.h"

namespace qe::test {
namespace {

using Bytes = std::string;

unsigned char* u(Bytes& s) { return reinterpret_cast<unsigned char*>(s.data()); }

int detect(Bytes s) { return kanji_detect(u(s), static_cast<int>(s.size())); }

TEST(KanjiDetect, DecidesOnTheFirstDecisiveByte) {
    struct Case {
        Bytes text;
        int code;
    } cases[] = {
        {"", KANJI_NIL},
        {"plain ascii", KANJI_NIL},
        {"\x1b$Bx", KANJI_JIS},
        {"ab\x1b$", KANJI_JIS},
        {"\x1b(B", KANJI_NIL},
        {"a\x82\xa0", KANJI_SJIS},
        {"\x80x", KANJI_SJIS},
        {"\x9f\x40", KANJI_SJIS},
        {"\xa4\xa2", KANJI_EUC},
        {"\xa0x", KANJI_EUC},
        {"\xb1x", KANJI_EUC},  // half-width katakana of Shift-JIS
        {"\xf0\x40", KANJI_EUC},
        {"\xe0\x40", KANJI_SJIS},
        {"\xe0\xa0", KANJI_SJIS},
        {"\xe0\xfe", KANJI_EUC},
        {"\xef\xfd", KANJI_EUC},
        // A pair valid in both codes decides nothing: the scan goes on.
        {"\xe0\xa4\x82\x40", KANJI_SJIS},
        {"\xe0\xa4\xa4\xa2", KANJI_EUC},
        {"\xe0\xa4x", KANJI_EUC},
        // ESC $ after an 8-bit byte is not JIS.
        {"\xe0\xa4\x1b$B\x82\x40", KANJI_SJIS},
        {"\xe0\xa4\x1b$Bxx", KANJI_EUC},
        // The last byte is never taken as a first byte.
        {"\xa4", KANJI_NIL},
        {"abc\x82", KANJI_NIL},
        {"\x1b", KANJI_NIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(detect(c.text), c.code);
    }
}

// Plain lines are passed over several bytes at a time: a decisive byte is
// found wherever it stands in the word, and in the bytes after the last word.
TEST(KanjiDetect, FindsTheDecisiveBytesAtEveryPlaceOfLongerLines) {
    const std::pair<Bytes, int> marks[] = {{"\xa4\xa2", KANJI_EUC}, {"\x82\x40", KANJI_SJIS}, {"\x1b$", KANJI_JIS}};
    for (int length = 2; length <= 70; ++length) {
        for (int at = 0; at + 2 <= length; ++at) {
            for (const auto& [mark, code] : marks) {
                Bytes s(static_cast<std::size_t>(length), 'a');
                s.replace(static_cast<std::size_t>(at), 2, mark);
                SCOPED_TRACE(testing::PrintToString(s));
                EXPECT_EQ(detect(s), code);
            }
        }
        EXPECT_EQ(detect(Bytes(static_cast<std::size_t>(length), '~')), KANJI_NIL);
        EXPECT_EQ(detect(Bytes(static_cast<std::size_t>(length), '\x1a')), KANJI_NIL);
    }
}

TEST(KanjiDetect, LooksAtNoByteBeyondTheLength) {
    Bytes s = "\xe0\x40";
    EXPECT_EQ(kanji_detect(u(s), 1), KANJI_NIL);
    s = "\x1b$";
    EXPECT_EQ(kanji_detect(u(s), 1), KANJI_NIL);
}

bool sjis_trail(int c) { return (c >= 0x40 && c <= 0x7e) || (c >= 0x80 && c <= 0xfc); }

TEST(KanjiPairs, EucAndShiftJisMapOneToOneOverTheJisX0208Grid) {
    std::set<std::pair<int, int>> seen;
    for (int e1 = 0xa1; e1 <= 0xfe; ++e1) {
        for (int e2 = 0xa1; e2 <= 0xfe; ++e2) {
            int s1, s2, b1, b2;
            euc_to_sjis(e1, e2, &s1, &s2);
            ASSERT_TRUE(sjis_lead(s1) && s1 <= 0xef && sjis_trail(s2)) << std::hex << e1 << ' ' << e2;
            sjis_to_euc_pair(s1, s2, &b1, &b2);
            ASSERT_EQ(std::make_pair(b1, b2), std::make_pair(e1, e2));
            seen.insert({s1, s2});
            // JIS is EUC without bit 7.
            int j1 = e1 & 0x7f, j2 = e2 & 0x7f;
            ASSERT_TRUE(j1 >= 0x21 && j1 <= 0x7e && j2 >= 0x21 && j2 <= 0x7e);
            ASSERT_EQ(j1 | 0x80, e1);
            ASSERT_EQ(j2 | 0x80, e2);
        }
    }
    EXPECT_EQ(seen.size(), 94u * 94u);
    // And every Shift-JIS pair of those rows comes back from EUC.
    for (int s1 = 0x81; s1 <= 0xef; ++s1) {
        if (!sjis_lead(s1)) continue;
        for (int s2 = 0x40; s2 <= 0xfc; ++s2) {
            if (!sjis_trail(s2)) continue;
            int e1, e2, b1, b2;
            sjis_to_euc_pair(s1, s2, &e1, &e2);
            ASSERT_TRUE(e1 >= 0xa1 && e1 <= 0xfe && e2 >= 0xa1 && e2 <= 0xfe) << std::hex << s1 << ' ' << s2;
            euc_to_sjis(e1, e2, &b1, &b2);
            ASSERT_EQ(std::make_pair(b1, b2), std::make_pair(s1, s2));
        }
    }
}

TEST(KanjiPairs, KnownCharacters) {
    int s1, s2, e1, e2;
    euc_to_sjis(0xa4, 0xa2, &s1, &s2);  // hiragana a
    EXPECT_EQ(std::make_pair(s1, s2), std::make_pair(0x82, 0xa0));
    euc_to_sjis(0xb0, 0xa1, &s1, &s2);  // the first kanji
    EXPECT_EQ(std::make_pair(s1, s2), std::make_pair(0x88, 0x9f));
    sjis_to_euc_pair(0xea, 0xa4, &e1, &e2);  // the last kanji of the standard
    EXPECT_EQ(std::make_pair(e1, e2), std::make_pair(0xf4, 0xa6));
    // No validation: 0x7f converts like 0x7e.
    int f1, f2;
    sjis_to_euc_pair(0x82, 0x7f, &e1, &e2);
    sjis_to_euc_pair(0x82, 0x7e, &f1, &f2);
    EXPECT_EQ(std::make_pair(e1, e2), std::make_pair(f1, f2));
}

TEST(KanjiConvert, JisToEucInPlace) {
    struct Case {
        Bytes in;
        Bytes out;
    } cases[] = {
        {"\x1b$B\x24\x22\x1b(Bx", "\xa4\xa2x"},
        {"a\x1b$@\x24\x22\x30\x21\x1b(Jb", "a\xa4\xa2\xb0\xa1" "b"},
        {"\x1b$B\x24\x22\x1b(Hz", "\xa4\xa2z"},
        {"\x1b$B\x24\x22", "\xa4\xa2"},          // a line may end in kanji
        {"\x1b$B\x24\x22\x24", "\xa4\xa2\x24"},  // a lone last byte stays as it is
        {"\x1b$Ax\x1b(Xy", "\x1b$Ax\x1b(Xy"},    // other escapes are bytes
        {"\x1b$B\x1bx", "\x1bx"},                // also inside a kanji run
        {"ab\x1b$", "ab\x1b$"},                  // a cut escape is bytes too
        {"plain", "plain"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        Bytes s = c.in;
        int n = jis_to_euc(u(s), static_cast<int>(s.size()));
        EXPECT_EQ(s.substr(0, static_cast<std::size_t>(n)), c.out);
    }
    // The escape must be inside the length to count.
    Bytes s = "x\x1b$B";
    EXPECT_EQ(jis_to_euc(u(s), 3), 3);
    EXPECT_EQ(s, "x\x1b$B");
}

TEST(KanjiConvert, SjisToEucInPlace) {
    Bytes s = "a\x82\xa0\xb1\x88\x9f\x82";
    sjis_to_euc(u(s), 6);  // the last lead byte lies beyond the length
    EXPECT_EQ(s, "a\xa4\xa2\xb1\xb0\xa1\x82");
    Bytes lone = "x\x82\xa0";
    sjis_to_euc(u(lone), 2);  // a lead byte that ends the line stays
    EXPECT_EQ(lone, "x\x82\xa0");
}

TEST(KanjiRead, ReadCodeFromExpectedAndBufferCode) {
    EditorFixture f;
    Editor& ed = f.ed();
    Buffer* bp = ed.cb();
    struct Case {
        int expected;
        int buffer;
        int read;
    } cases[] = {
        {KANJI_T, KANJI_EUC, KANJI_NIL},   {KANJI_NOCONV, KANJI_NIL, KANJI_NOCONV},
        {KANJI_SJIS, KANJI_EUC, KANJI_SJIS}, {KANJI_JIS, KANJI_NIL, KANJI_JIS},
        {KANJI_EUC, KANJI_SJIS, KANJI_EUC},  {KANJI_NIL, KANJI_SJIS, KANJI_SJIS},
        {KANJI_NIL, KANJI_NIL, KANJI_NIL},
    };
    for (const Case& c : cases) {
        ed.kanji.expected_code = c.expected;
        bp->kanji_code = static_cast<int8_t>(c.buffer);
        kanji_read_begin(ed, bp);
        EXPECT_EQ(ed.kanji.read_code, c.read) << c.expected << ' ' << c.buffer;
    }
    ed.kanji.expected_code = KANJI_NIL;
    kanji_read_begin(ed, nullptr);
    EXPECT_EQ(ed.kanji.read_code, KANJI_NIL);
}

TEST(KanjiRead, TheFirstDecisiveLineFixesTheCodeForTheRest) {
    EditorFixture f;
    Editor& ed = f.ed();
    Buffer* bp = ed.cb();
    kanji_read_begin(ed, bp);
    Bytes a = "ascii", b = "\x82\xa0", c = "\xe4\xa2";
    EXPECT_EQ(kanji_read_line(ed, u(a), 5, bp), 5);
    EXPECT_EQ(bp->kanji_code, KANJI_NIL);
    EXPECT_EQ(kanji_read_line(ed, u(b), 2, bp), 2);
    EXPECT_EQ(b, "\xa4\xa2");
    EXPECT_EQ(bp->kanji_code, KANJI_SJIS);
    // Read as Shift-JIS now, though it looks like EUC.
    kanji_read_line(ed, u(c), 2, bp);
    int e1, e2;
    sjis_to_euc_pair(0xe4, 0xa2, &e1, &e2);
    ASSERT_NE(e1, 0xe4);
    EXPECT_EQ(c, Bytes({static_cast<char>(e1), static_cast<char>(e2)}));

    // A buffer that has a code keeps it; JIS lines get shorter.
    bp->kanji_code = KANJI_EUC;
    ed.kanji.expected_code = KANJI_JIS;
    kanji_read_begin(ed, bp);
    Bytes j = "\x1b$B\x24\x22\x1b(B";
    EXPECT_EQ(kanji_read_line(ed, u(j), 8, bp), 2);
    EXPECT_EQ(bp->kanji_code, KANJI_EUC);
}

// The file output conversion, captured in memory.
class FileOutput : public testing::Test {
protected:
    EditorFixture f;
    MemoryStream out;
    std::FILE* stream = out.get();

    void line(Bytes text, int code) {
        kanji_file_write_line(f.ed(), u(text), static_cast<int>(text.size()), stream, code);
        kanji_file_end_line(f.ed(), stream, code);
    }

    Bytes written() { return out.written(); }
};

TEST_F(FileOutput, JisEscapesAtRunsAndLineEnds) {
    line("\xa4\xa2x", KANJI_JIS);
    EXPECT_EQ(written(), "\x1b$@\x24\x22\x1b(Jx");
    line("ab", KANJI_JIS);  // only ASCII: no escape
    EXPECT_EQ(written(), "\x1b$@\x24\x22\x1b(Jxab");
    line("x\xa4\xa2\xb0\xa1", KANJI_JIS);  // ends in a kanji run
    EXPECT_EQ(written().substr(11), "x\x1b$@\x24\x22\x30\x21\x1b(J");
}

TEST_F(FileOutput, JisUsesTheBuffersEscapesElseTheSelectCharacters) {
    f.ed().kanji.to_kanji_fileio = 'B';
    f.ed().kanji.to_ascii_fileio = 'B';
    kanji_file_begin(f.ed());
    line("\xa4\xa2x\xa4\xa2", KANJI_JIS);
    EXPECT_EQ(written(), "\x1b$B\x24\x22\x1b(Bx\x1b$B\x24\x22\x1b(B");

    // A buffer that recorded its file's escapes writes those; one that
    // recorded none writes the select characters.
    Buffer* bp = f.ed().cb();
    bp->jis_kanji_final = '@';
    bp->jis_ascii_final = 'H';
    kanji_file_begin(f.ed(), bp);
    line("\xa4\xa2x", KANJI_JIS);
    bp->jis_kanji_final = bp->jis_ascii_final = 0;
    kanji_file_begin(f.ed(), bp);
    line("\xa4\xa2", KANJI_JIS);
    EXPECT_EQ(written().substr(17), "\x1b$@\x24\x22\x1b(Hx" "\x1b$B\x24\x22\x1b(B");
}

// A line longer than the writer's piece, with escapes and pairs falling
// across the piece ends, comes out as the byte-by-byte conversion gives it.
TEST_F(FileOutput, LongLinesAsByteByByte) {
    Bytes text;
    for (int i = 0; text.size() < 20000; ++i) text += (i % 3 == 0) ? "a" : "\xa4\xa2\xb0\xa1";
    text += "\xa4";  // a lone first byte at the end
    for (int code : {KANJI_SJIS, KANJI_JIS}) {
        SCOPED_TRACE(code);
        MemoryStream by_byte;
        for (unsigned char c : text) kanji_file_putc(f.ed(), c, by_byte.get(), code);
        kanji_file_end_line(f.ed(), by_byte.get(), code);
        std::size_t start = out.size();
        line(text, code);
        EXPECT_EQ(out.written(start), by_byte.written());
        EXPECT_GT(by_byte.size(), text.size() - 1);
    }
}

TEST_F(FileOutput, OtherCodes) {
    line("\xa4\xa2x", KANJI_SJIS);
    EXPECT_EQ(written(), "\x82\xa0x");
    for (int code : {KANJI_EUC, KANJI_NOCONV, KANJI_NIL}) line("\xa4\xa2x\xb1", code);
    EXPECT_EQ(written(), "\x82\xa0x" "\xa4\xa2x\xb1\xa4\xa2x\xb1\xa4\xa2x\xb1");
}

TEST_F(FileOutput, ALoneFirstByteEndsItsOwnLine) {
    line("ab\xa4", KANJI_EUC);
    line("c", KANJI_EUC);
    line("\xa4\xa2\xa4", KANJI_JIS);  // back to ASCII, then the byte as it is
    line("d\xa4", KANJI_SJIS);
    line("e", KANJI_SJIS);
    EXPECT_EQ(written(), "ab\xa4" "c" "\x1b$@\x24\x22\x1b(J\xa4" "d\xa4" "e");
    EXPECT_EQ(f.ed().kanji.file_out.pending, 0);
    EXPECT_EQ(f.ed().kanji.file_out.shift, 0);
}

TEST_F(FileOutput, ByteByByteGivesTheSameAsWholeLines) {
    Bytes text = "a\xa4\xa2\xb0\xa1z\xa5\xa2";
    for (int code : {KANJI_NOCONV, KANJI_SJIS, KANJI_JIS, KANJI_EUC}) {
        std::size_t start = written().size();
        line(text, code);
        Bytes whole = written().substr(start);
        for (unsigned char c : text) kanji_file_putc(f.ed(), c, stream, code);
        if (code == KANJI_JIS) kanji_file_shift(f.ed(), stream, 0);
        EXPECT_EQ(written().substr(start + whole.size()), whole) << code;
    }
}

TEST_F(FileOutput, ANewFileStartsWithoutState) {
    kanji_file_putc(f.ed(), 0xa4, stream, KANJI_JIS);
    kanji_file_putc(f.ed(), 0xa2, stream, KANJI_JIS);
    kanji_file_putc(f.ed(), 0xa4, stream, KANJI_JIS);  // left pending, in kanji
    std::size_t start = written().size();
    kanji_file_begin(f.ed());
    line("x", KANJI_JIS);
    EXPECT_EQ(written().substr(start), "x");
}

}  // namespace
}  // namespace qe::test
