// CR LF line ends and the UTF-8 byte-order mark: read out of the text,
// shown on the mode line and written back.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "files/file_fixture.h"
#include "files/files.h"

namespace qe::test {
namespace {

using LineEnds = FileTest;

const std::string BOM = "\xef\xbb\xbf";

// Each file is visited, and saved again to another name unless it is
// read-only: a file is either read with CR LF as its line breaks or read
// as before, and in both cases written back byte for byte.
TEST_F(LineEnds, DetectedAndWrittenBackByteForByte) {
    struct Case {
        const char* what;
        std::string file;
        bool crlf;
        std::string text;  // lines joined by newlines
        bool read_only = false;
    } cases[] = {
        {"every line", "a\r\nb\r\n", true, "a\nb\n"},
        {"a last line without an end", "a\r\nb", true, "a\nb"},
        {"a last line ending in CR alone", "a\r\nb\r", true, "a\nb\r"},
        {"blank lines", "p\r\n\r\nq\r\n", true, "p\n\nq\n"},
        {"one empty line", "\r\n", true, "\n"},
        {"mixed", "a\r\nb\nc\r\n", false, "a\r\nb\nc\r\n"},
        {"a CR inside a line", "a\rb\n", false, "a\rb\n"},
        {"no line end at all", "x\r", false, "x\r"},
        {"empty", "", false, ""},
        {"Shift-JIS", "\x82\xa0\r\n\x82\xa2\r\n", true, "\xa4\xa2\n\xa4\xa4\n"},
        {"JIS ending in ASCII", "\x1b$B\x24\x22\x1b(B\r\n", true, "\xa4\xa2\n"},
        // The writer ends a JIS line in ASCII before its CR LF.
        {"JIS ending in kanji", "\x1b$B\x24\x22\r\nx\r\n", true, "\xa4\xa2\nx\n", true},
        {"UTF-8 with a mark", BOM + "\xe6\x97\xa5\r\n", true, "\xc6\xfc\n"},
        {"a mark and nothing else", BOM, false, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "f" + std::to_string(n++);
        find(d.write(name, c.file));
        EXPECT_EQ(ed.cb()->line_end == LineEnd::CRLF, c.crlf);
        EXPECT_EQ(f.text(), c.text);
        EXPECT_EQ(ed.cb()->read_only(), c.read_only);
        if (c.read_only) continue;
        f.type(std::string(WRITE_FILE) + d.file(name + ".out") + "\r");
        EXPECT_EQ(TempDir::read(d.file(name + ".out")), c.file);
    }
}

TEST_F(LineEnds, NewLinesOfACrlfFileGetCrlf) {
    std::string path = d.write("dos.txt", "one\r\ntwo\r\n");
    find(path);
    EXPECT_NE(mode_line().find("/CRLF:"), std::string::npos);
    f.type("\x05X\rnew");  // C-e X RET new
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "oneX\r\nnew\r\ntwo\r\n");
}

TEST_F(LineEnds, SetLineEndsChangesTheNextSave) {
    std::string path = d.write("unix.txt", "a\nb");
    find(path);
    EXPECT_EQ(mode_line().find("/CRLF"), std::string::npos);
    f.type("X\x1bx" "set-line-ends\r" "CRLF\r");
    EXPECT_NE(mode_line().find("/CRLF:"), std::string::npos);
    // Undoing the edit before it does not give back the file as read: the
    // file would change on a save.
    f.type("\x1f");  // C-_
    EXPECT_EQ(f.text(), "a\nb");
    EXPECT_TRUE(ed.cb()->changed());
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "a\r\nb");
    f.type(std::string(C_U) + "0\x1bx" "set-line-ends\r");
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "a\nb");
    // Refused replies and arguments change nothing.
    f.type("\x1bx" "set-line-ends\r" "dos\r");
    EXPECT_EQ(f.echo_line(), "Line ends are LF or CRLF");
    f.type(std::string(C_U) + "2\x1bx" "set-line-ends\r");
    EXPECT_EQ(f.echo_line(), "Invalid argument 2");
    EXPECT_EQ(ed.cb()->line_end, LineEnd::LF);
    EXPECT_FALSE(ed.cb()->changed());
}

TEST_F(LineEnds, AnInsertedFileTakesTheBuffersLineEnds) {
    std::string dos = d.write("dos", "x\r\ny\r\n");
    find(d.write("crlf", "a\r\n"));
    f.type(std::string(INSERT_FILE) + dos + "\r");
    EXPECT_EQ(f.text(), "x\ny\na\n");
    find(d.write("lf", "a\n"));
    f.type(std::string(INSERT_FILE) + dos + "\r");
    EXPECT_EQ(f.text(), "x\r\ny\r\na\n");  // as read before: every byte kept
}

// A visit without conversion shows every byte, the CRs too.
TEST_F(LineEnds, AVisitWithoutConversionKeepsTheCrs) {
    find(d.write("raw", BOM + "a\r\nb\r\n"), std::string(C_U) + "0");
    EXPECT_EQ(ed.cb()->line_end, LineEnd::LF);
    EXPECT_FALSE(ed.cb()->bom);
    EXPECT_EQ(f.text(), BOM + "a\r\nb\r\n");
}

// The mark is no text: typing at the start goes after it, and it is
// written only while the buffer is saved in UTF-8.
TEST_F(LineEnds, AByteOrderMarkStaysTheFilesFirstBytes) {
    std::string path = d.write("bom.txt", BOM + "\xe6\x97\xa5\n");
    find(path);
    EXPECT_EQ(f.text(), "\xc6\xfc\n");
    EXPECT_NE(mode_line().find("(UEE/BOM:"), std::string::npos);
    f.type("X");
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), BOM + "X\xe6\x97\xa5\n");
    f.type(std::string(C_U) + "3\x1bx" "set-kanji-fileio-code\r" "Y");
    EXPECT_EQ(mode_line().find("BOM"), std::string::npos);
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "XY\xc6\xfc\n");
    // A mark read into another buffer is not inserted as text either.
    find(d.write("plain", "p"));
    f.type(std::string(INSERT_FILE) + d.write("m", BOM + "\xe6\x97\xa5") + "\r");
    EXPECT_EQ(f.text(), "\xc6\xfc" "p");
}

}  // namespace
}  // namespace qe::test
