// A JIS file is saved with the escape sequences it was read with, so that a
// save changes no byte the user did not edit; a file that mixes them is
// protected; the select commands still decide where the user asks.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "files/file_fixture.h"
#include "japanese/kanji.h"

namespace qe::test {
namespace {

using JisEscapes = FileTest;

const std::string ESC_X = "\x1b" "x";
// "あ" and "亜" in JIS, between escapes with the given finals.
std::string jis_text(char kanji, char ascii) {
    std::string in = std::string("\x1b$") + kanji;
    std::string out = std::string("\x1b(") + ascii;
    return "a " + in + "\x24\x22" + out + " b\\~\n" + in + "\x30\x21" + out + "\nplain\n";
}

TEST_F(JisEscapes, EachFormIsSavedBackByteForByte) {
    struct Case {
        char kanji, ascii;
    } cases[] = {{'B', 'B'}, {'@', 'J'}, {'B', 'J'}, {'@', 'H'}, {'B', 'H'}};
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "form" + std::to_string(n++);
        SCOPED_TRACE(name);
        std::string bytes = jis_text(c.kanji, c.ascii);
        std::string path = d.write(name, bytes);
        find(path);
        ASSERT_EQ(ed.cb()->kanji_code, KANJI_JIS);
        EXPECT_FALSE(ed.cb()->read_only());
        // An edit at the start of the first line: every escape stays.
        f.type("Z" + std::string(SAVE));
        ASSERT_EQ(f.echo_line(), "Wrote " + path);
        EXPECT_EQ(TempDir::read(path), "Z" + bytes);
    }
}

TEST_F(JisEscapes, TheSelectCommandsChangeTheCurrentBuffersEscapes) {
    std::string path = d.write("iconv", jis_text('B', 'B'));
    find(path);
    // The listing shows the file's escapes where they differ from the
    // global select characters (ESC $ @ and ESC ( J by default).
    f.type(ESC_X + "list-kanji-codes\r");
    Buffer* list = buffer_find(ed, "*Kanji Codes*", false);
    ASSERT_NE(list, nullptr);
    std::string listing = buffer_text(list);
    EXPECT_NE(listing.find("Buffer local variable:\n\tkanji-fileio-code : JIS\n"
                           "\tto-kanji-fileio : 66 (B)\n\tto-ascii-fileio : 66 (B)"),
              std::string::npos)
        << listing;

    ASSERT_EQ(ed.cb()->name, "iconv");  // the listing pops up in another window
    f.type(ESC_X + "set-to-kanji-fileio\r@\r");
    EXPECT_EQ(ed.kanji.to_kanji_fileio, '@');
    f.type("Z" + std::string(SAVE));
    EXPECT_EQ(TempDir::read(path), "Za \x1b$@\x24\x22\x1b(B b\\~\n\x1b$@\x30\x21\x1b(B\nplain\n");
}

TEST_F(JisEscapes, ANewJisBufferUsesTheGlobalSelectCharacters) {
    std::string path = d.file("new");
    find(path);
    EXPECT_EQ(f.echo_line(), "(New file)");
    f.type(std::string(C_U) + "2" + ESC_X + "set-kanji-fileio-code\r");
    ASSERT_EQ(ed.cb()->kanji_code, KANJI_JIS);
    f.type("\xa4\xa2x" + std::string(SAVE));
    EXPECT_EQ(TempDir::read(path), "\x1b$@\x24\x22\x1b(Jx");

    // A buffer visited in another code records no escapes either.
    std::string euc = d.write("euc", "\xa4\xa2\n");
    find(euc);
    ed.cb()->kanji_code = KANJI_JIS;
    f.type("y" + std::string(SAVE));
    EXPECT_EQ(TempDir::read(euc), "y\x1b$@\x24\x22\x1b(J\n");
}

TEST_F(JisEscapes, MixedFinalsAreProtected) {
    const std::string cases[] = {
        "\x1b$B\x24\x22\x1b(B\n\x1b$@\x24\x22\x1b(B\n",  // two kanji-in finals
        "\x1b$B\x24\x22\x1b(B\n\x1b$B\x24\x22\x1b(J\n",  // two ASCII finals
    };
    int n = 0;
    for (const std::string& bytes : cases) {
        std::string name = "mixed" + std::to_string(n++);
        SCOPED_TRACE(name);
        std::string path = d.write(name, bytes);
        find(path);
        EXPECT_EQ(f.echo_line(), "File mixes JIS escapes a save would unify; buffer made read-only");
        EXPECT_TRUE(ed.cb()->read_only());
        f.type("x" + std::string(SAVE));
        EXPECT_EQ(TempDir::read(path), bytes);
    }
}

}  // namespace
}  // namespace qe::test
