// An independent check of the file conversions: every JIS X 0208 character,
// read from a file in one code and written in each other code, must give
// what the C library's iconv gives for the same text, and a file read in its
// own code is not taken for one that would change when written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/editor.h"
#include "files/files.h"
#include "japanese/kanji.h"
#include "support/editor_fixture.h"
#include "support/iconv_converter.h"
#include "support/temp_dir.h"

namespace qe::test {
namespace {

std::string convert(const std::string& text, const char* to) {
    Converter c("EUC-JP", to);
    std::string out;
    if (!c.run(text, &out)) throw std::runtime_error("iconv");
    return out;
}

// One line per row of the character set, with ASCII between its halves
// so that JIS text switches in the middle of lines too.
std::string every_jis_x0208_character(int* count) {
    Converter sjis("EUC-JP", "SHIFT_JIS");
    Converter jis("EUC-JP", "ISO-2022-JP");
    std::string text, scratch;
    *count = 0;
    for (int e1 = 0xa1; e1 <= 0xfe; ++e1) {
        std::string row;
        for (int e2 = 0xa1; e2 <= 0xfe; ++e2) {
            std::string c{static_cast<char>(e1), static_cast<char>(e2)};
            if (!sjis.run(c, &scratch) || !jis.run(c, &scratch)) continue;
            row += c;
            ++*count;
            if (e2 == 0xcf) row += " mid ";
        }
        if (row.empty()) continue;
        if (!text.empty()) text += '\n';
        text += "row " + std::to_string(e1 - 0xa0) + ": " + row;
    }
    return text;
}

TEST(KanjiIconv, EveryCharacterInEveryCodeAsIconvHasIt) {
    int count = 0;
    const std::string euc = every_jis_x0208_character(&count);
    EXPECT_EQ(count, 6879);  // the characters of JIS X 0208
    struct Code {
        int code;
        std::string bytes;
    } codes[] = {
        {KANJI_EUC, euc},
        {KANJI_SJIS, convert(euc, "SHIFT_JIS")},
        {KANJI_JIS, convert(euc, "ISO-2022-JP")},
        {KANJI_UTF8, convert(euc, "UTF-8")},
    };
    EditorFixture f;
    Editor& ed = f.ed();
    ed.kanji.to_kanji_fileio = 'B';  // the escapes iconv writes
    ed.kanji.to_ascii_fileio = 'B';
    TempDir d;
    for (const Code& from : codes) {
        SCOPED_TRACE(from.code);
        std::string source = d.write("from" + std::to_string(from.code), from.bytes);
        f.type("\x18\x06" + source + "\r");
        ASSERT_EQ(ed.cb()->kanji_code, from.code);  // detected
        // Every character comes back in its own code: nothing is flagged.
        // The count is of lines ended by a newline; the last has none.
        EXPECT_EQ(f.echo_line(), "(Read " + std::to_string(std::count(euc.begin(), euc.end(), '\n')) + " lines)");
        EXPECT_FALSE(ed.cb()->read_only());
        ASSERT_TRUE(f.text() == euc);
        for (const Code& to : codes) {
            ed.cb()->kanji_code = static_cast<int8_t>(to.code);
            std::string out = d.file("to" + std::to_string(from.code) + std::to_string(to.code));
            ASSERT_EQ(write_buffer(ed, ed.cb(), out.c_str()), TRUE);
            EXPECT_TRUE(TempDir::read(out) == to.bytes) << "to " << to.code;
        }
    }
}

// With the select characters left at their defaults (ESC $ @, ESC ( J), a
// file made by iconv is saved with the escapes it came with.
TEST(KanjiIconv, AJisFileFromIconvIsSavedWithItsOwnEscapes) {
    int count = 0;
    const std::string jis = convert(every_jis_x0208_character(&count), "ISO-2022-JP");
    EditorFixture f;
    TempDir d;
    std::string path = d.write("iconv.jis", jis);
    f.type("\x18\x06" + path + "\r");
    ASSERT_EQ(f.ed().cb()->kanji_code, KANJI_JIS);
    EXPECT_FALSE(f.ed().cb()->read_only());
    f.type("\x18\x17" + path + "\r");  // written anew under its own name
    ASSERT_EQ(f.echo_line(), "Wrote " + path);
    EXPECT_TRUE(TempDir::read(path) == jis);
}

}  // namespace
}  // namespace qe::test
