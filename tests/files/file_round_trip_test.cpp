// Files that Shift-JIS, JIS or UTF-8 conversion would not write back as they were
// read: visiting one leaves a read-only buffer that says why, so that no
// save changes the file; visiting without conversion gives a buffer that
// saves back byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/editor.h"
#include "files/file_fixture.h"
#include "files/files.h"
#include "japanese/kanji.h"

namespace qe::test {
namespace {

using RoundTrip = FileTest;

const std::string KILL_BUFFER = "\x18k";

struct Flagged {
    const char* what;
    std::string bytes;
    int detected;
    const char* code;  // as the message names it
};

const Flagged kFlagged[] = {
    // "ｱｲｳ" in half-width katakana after a kanji that decides Shift-JIS.
    {"Shift-JIS with half-width katakana", "\x88\x9f \xb1\xb2\xb3\nnext line\n", KANJI_SJIS, "Shift-JIS"},
    // "日本語のテキスト" in UTF-8 with one sequence cut short: not UTF-8.
    {"UTF-8 Japanese with a broken sequence",
     "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\n",
     KANJI_SJIS, "Shift-JIS"},
    // Hiragana a in JIS, then the same character in EUC on a later line.
    {"JIS with a stray 8-bit byte", "\x1b$B\x24\x22\x1b(B ok\nstray \xa4\xa2\n", KANJI_JIS, "JIS"},
    {"Shift-JIS with a second byte 0x7F", "\x82\xa0\x88\x7f\n", KANJI_SJIS, "Shift-JIS"},
};

TEST_F(RoundTrip, AFileThatWouldChangeIsReadReadOnlyAndLeftAlone) {
    int n = 0;
    for (const Flagged& c : kFlagged) {
        SCOPED_TRACE(c.what);
        std::string name = "flagged" + std::to_string(n++);
        std::string path = d.write(name, c.bytes);
        find(path);
        EXPECT_EQ(f.echo_line(),
                  std::string("File holds bytes that ") + c.code + " conversion would change; buffer made read-only");
        EXPECT_TRUE(ed.cb()->read_only());
        EXPECT_EQ(ed.cb()->kanji_code, c.detected);
        EXPECT_EQ(mode_line().substr(0, 5), "--%%-");
        // Reading itself is as before: the text is there to look at.
        EXPECT_NE(f.text(), "");

        f.type("x");
        EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer " + name + ">");
        f.type(SAVE);
        EXPECT_EQ(f.echo_line(), "(No changes need to be saved)");
        EXPECT_EQ(TempDir::read(path), c.bytes);
        EXPECT_FALSE(TempDir::exists(path + "~"));

        // Visited again without conversion, it is writable and saves back
        // byte for byte.
        f.type(KILL_BUFFER + name + "\r");
        ASSERT_EQ(buffer_find(ed, name.c_str(), false), nullptr);
        find(path, std::string(C_U) + "0");
        EXPECT_FALSE(ed.cb()->read_only());
        EXPECT_EQ(ed.cb()->kanji_code, KANJI_NOCONV);
        EXPECT_EQ(f.text(), c.bytes);  // the file's own bytes
        f.type("\x18\x17" + path + "\r");  // written anew under its own name
        EXPECT_EQ(f.echo_line(), "Wrote " + path);
        EXPECT_EQ(TempDir::read(path), c.bytes);
    }
}

TEST_F(RoundTrip, ReadOnlyCanBeTurnedOffDeliberately) {
    std::string path = d.write("katakana", kFlagged[0].bytes);
    find(path);
    ASSERT_TRUE(ed.cb()->read_only());
    f.type("\x18\x11");  // toggle-read-only
    EXPECT_FALSE(ed.cb()->read_only());
    f.type("y");
    EXPECT_EQ(f.text().substr(0, 1), "y");
}

TEST_F(RoundTrip, TheMessageWinsOverWriteProtection) {
    std::string path = d.write("protected", kFlagged[0].bytes);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    find(path);
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(f.echo_line(), "File holds bytes that Shift-JIS conversion would change; buffer made read-only");
}

TEST_F(RoundTrip, InsertedTextIsFlaggedButTheBufferStaysWritable) {
    find(d.write("target", "t"));
    f.type(std::string(INSERT_FILE) + d.write("katakana", kFlagged[0].bytes) + "\r");
    EXPECT_EQ(f.echo_line(), "File holds bytes that Shift-JIS conversion would change");
    EXPECT_FALSE(ed.cb()->read_only());
    // The next read starts afresh.
    f.type(std::string(INSERT_FILE) + d.write("plain", "plain\n") + "\r");
    EXPECT_EQ(f.echo_line(), "(Read 1 line)");
}

TEST_F(RoundTrip, EucAndUnconvertedFilesAreNeverFlagged) {
    // Bytes that Shift-JIS would change, read as EUC (detected, then by
    // choice) and without conversion.
    std::string bytes = "\xa4\xa2\xb1\xb2\n\xb1\n";
    std::string path = d.write("euc", bytes);
    for (const char* argument : {"", "\x15" "3", "\x15" "0"}) {
        SCOPED_TRACE(argument);
        find(path, argument);
        EXPECT_EQ(f.echo_line(), "(Read 2 lines)");
        EXPECT_FALSE(ed.cb()->read_only());
        f.type("\x18\x17" + path + "\r");  // written anew under its own name
        EXPECT_EQ(f.echo_line(), "Wrote " + path);
        EXPECT_EQ(TempDir::read(path), bytes);
        f.type(KILL_BUFFER + "euc\r");
    }
}

}  // namespace
}  // namespace qe::test
