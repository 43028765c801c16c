// Reading files into buffers and writing them back, with real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/buffers.h"
#include "core/editor.h"
#include "files/file_io.h"
#include "files/files.h"
#include "japanese/kanji.h"
#include "japanese/kanji_commands.h"
#include "files/file_fixture.h"

namespace qe::test {
namespace {

using Files = FileTest;

// The count in the message is the number of newlines: "a\nb" reads as 1 line and "x\n\n\ny" as 3,
// since a last line without a newline is kept in the text but not counted.
TEST_F(Files, ReadAndWriteBackByteForByte) {
    struct Case {
        std::string content;
        std::string message;
    } cases[] = {
        {"a\nb\n", "(Read 2 lines)"},
        {"a\nb", "(Read 1 line)"},
        {"", "(Read 0 lines)"},
        {"\n", "(Read 1 line)"},
        {"x\n\n\ny", "(Read 3 lines)"},
        {std::string(256, 'p') + "\n" + std::string(1000, 'q') + "\n" + std::string(300, 'r'), "(Read 2 lines)"},
        {std::string(32767, 'm') + "\nend\n", "(Read 2 lines)"},  // the longest short line
        {std::string(32768, 'm') + "\n" + std::string(100000, 'n') + "\nend\n", "(Read 3 lines)"},
        {std::string("tab\tnul") + '\0' + "c\rr\n\x7f\x01", "(Read 1 line)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // A new name for each case, as all files are visited in the same editor and the buffer is
        // expected to bear exactly this name.
        std::string name = "in" + std::to_string(n++);
        find(d.write(name, c.content));
        EXPECT_EQ(f.echo_line(), c.message);
        EXPECT_EQ(f.text(), c.content);  // lines joined by newlines: the file itself
        EXPECT_EQ(ed.cb()->name, name);
        EXPECT_FALSE(ed.cb()->changed());
        // Set by the visit, this flag means the next save still has to make a backup; writing to
        // another name clears it.
        EXPECT_EQ(ed.cb()->flags & bflag::BACKUP, bflag::BACKUP);
        f.type(std::string(WRITE_FILE) + d.file(name + ".out") + "\r");
        EXPECT_EQ(f.echo_line(), "Wrote " + d.file(name + ".out"));
        EXPECT_EQ(TempDir::read(d.file(name + ".out")), c.content);
    }
}

TEST_F(Files, DetectionDecidesTheBufferCode) {
    // "a", hiragana a, "b", a kanji; then a line of hiragana i.
    std::string euc = "a\xa4\xa2" "b\xb0\xa1\n\xa4\xa4\n";
    struct Case {
        std::string file;
        char letter;
        std::string text;
    } cases[] = {
        {"plain\nascii\n", '-', "plain\nascii\n"},
        {euc, 'E', euc},
        {"a\x82\xa0" "b\x88\x9f\n\x82\xa2\n", 'S', euc},
        {"a\x1b$@\x24\x22\x1b(Jb\x1b$@\x30\x21\x1b(J\n\x1b$@\x24\x24\x1b(J\n", 'J', euc},
        // Undecided lines are taken as they are until a decisive one.
        {"first\n\x82\xa0\n", 'S', "first\n\xa4\xa2\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        std::string path = d.write("code" + std::to_string(n++), c.file);
        find(path);
        // Only the first letter after the parenthesis follows the file's code; the two after it
        // stay E in every case, and plain ASCII shows as '-'.
        EXPECT_EQ(mode_line().substr(42, 5), std::string("(") + c.letter + "EE:");
        // Whatever the file's code, the buffer holds EUC: hiragana a is 82 A0 in Shift-JIS and 24
        // 22 in JIS, but A4 A2 in the text.
        EXPECT_EQ(f.text(), c.text);
        // Saved in its own code, the file comes back as it was.
        f.type("x");
        f.type(SAVE);
        EXPECT_EQ(TempDir::read(path), "x" + c.file);
    }
}

TEST_F(Files, WritesInAnotherCode) {
    std::string path = d.write("k", "\xa4\xa2x\n\xb0\xa1");
    find(path);
    // The expected bytes below rest on the text having been taken in as EUC, so there is no point
    // in going on otherwise.
    ASSERT_EQ(ed.cb()->kanji_code, KANJI_EUC);
    struct Case {
        int code;
        std::string bytes;
    } cases[] = {
        {KANJI_SJIS, "\x82\xa0x\n\x88\x9f"},
        {KANJI_JIS, "\x1b$@\x24\x22\x1b(Jx\n\x1b$@\x30\x21\x1b(J"},
        {KANJI_EUC, "\xa4\xa2x\n\xb0\xa1"},
        {KANJI_NOCONV, "\xa4\xa2x\n\xb0\xa1"},
    };
    for (const Case& c : cases) {
        if (c.code == KANJI_NOCONV) {
            f.queue("noconv\r");  // 0 is taken at the prompt only
            // The command reads its answer from the input queued just before, so the order of the
            // two lines matters.
            ASSERT_EQ(set_kanji_fileio_code(ed, 0, 1), TRUE);
        } else {
            ASSERT_EQ(set_kanji_fileio_code(ed, arg::DIGITS, c.code), TRUE);
        }
        // No text was edited, and a save writes nothing for an unchanged buffer, so the flag is
        // set by hand to make each pass write the file.
        ed.cb()->flags |= bflag::CHANGED;
        f.type(SAVE);
        EXPECT_EQ(TempDir::read(path), c.bytes) << c.code;
    }
    // A forced reading takes the bytes as they are and gives the buffer
    // that code.
    ed.kanji.expected_code = KANJI_NOCONV;
    find(d.write("raw", "\x82\xa0"));
    // 82 A0 is hiragana a in Shift-JIS; with conversion it would have become A4 A2.
    EXPECT_EQ(f.text(), "\x82\xa0");
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_NOCONV);
}

// A4 starts a two-byte EUC character, but here a newline or the end of the file follows. The
// converters must not join it with the newline or with the next line's first byte, nor drop it.
TEST_F(Files, ALoneFirstByteAtALineEndStaysInPlace) {
    std::string content = "ab\xa4\ncd\n\xa4";
    find(d.write("lone", content));
    // Visiting the output below changes the current buffer, so the first one is held here and
    // written again on each pass.
    Buffer* bp = ed.cb();
    for (int code : {KANJI_EUC, KANJI_SJIS, KANJI_JIS}) {
        SCOPED_TRACE(code);
        bp->kanji_code = static_cast<int8_t>(code);
        std::string out = d.file("lone." + std::to_string(code));
        // Written twice: nothing may carry from one file into the next.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(write_buffer(ed, bp, out.c_str()), TRUE);
            EXPECT_EQ(TempDir::read(out), content);
        }
        // Forces the reading code, so that detection has no say in how the odd bytes are taken.
        ed.kanji.expected_code = code;
        find(out);
        EXPECT_EQ(f.text(), content);
    }
}

TEST_F(Files, BackupOnTheFirstSaveOnlyWithThePermissionBits) {
    std::string path = d.write("f", "old\n");
    // A backup left from earlier, which the first save has to replace.
    d.write("f~", "stale");
    ::chmod(path.c_str(), 0640);
    find(path);
    f.type("x");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "Wrote " + path);
    EXPECT_EQ(TempDir::read(path), "xold\n");
    EXPECT_EQ(TempDir::read(path + "~"), "old\n");
    EXPECT_EQ(TempDir::mode(path), 0640);
    EXPECT_EQ(TempDir::mode(path + "~"), 0640);
    // Neither the changed nor the read-only mark is left after the save.
    EXPECT_EQ(mode_line().substr(0, 5), "-----");
    f.type("y");
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "xyold\n");
    // Still the text from before the first save: a second backup would have put "xold" here.
    EXPECT_EQ(TempDir::read(path + "~"), "old\n");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "(No changes need to be saved)");
}

TEST_F(Files, BackupSwitchAndBackupError) {
    // Without an argument the command switches backups off here; further down, the numeric
    // argument 1 switches them on again.
    EXPECT_EQ(make_backup_files(ed, 0, 1), TRUE);
    f.type("");
    EXPECT_EQ(f.echo_line(), "Backup files disabled");
    std::string path = d.write("g", "1");
    find(path);
    f.type("x" + std::string(SAVE));
    EXPECT_FALSE(TempDir::exists(path + "~"));
    EXPECT_EQ(make_backup_files(ed, arg::DIGITS, 1), TRUE);
    EXPECT_TRUE(ed.files.backups);

    // The file went away: the backup fails and the user is asked.
    std::string h = d.write("h", "2");
    find(h);
    ::unlink(h.c_str());
    // Answering "no" gives up the save: the file is not created again and the buffer still counts
    // as changed.
    f.type("x" + std::string(SAVE) + "no\r");
    EXPECT_FALSE(TempDir::exists(h));
    EXPECT_TRUE(ed.cb()->changed());
    f.type(std::string(SAVE) + "yes\r");
    // The "x" typed before the refused save is still in the buffer, so this save writes it with
    // the old text.
    EXPECT_EQ(TempDir::read(h), "x2");
    EXPECT_FALSE(ed.cb()->changed());
}

TEST_F(Files, SaveFailures) {
    // The buffer the fixture starts with visits no file, so a save has nowhere to go.
    f.type("text");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "No file name");
    std::string path = d.write("w", "a");
    find(path);
    // Only the name recorded in the buffer is replaced, so the save aims at a directory that does
    // not exist while the text stays as read.
    std::strcpy(ed.cb()->file_name, d.file("no/dir/w").c_str());
    f.type("b" + std::string(SAVE));
    EXPECT_EQ(f.echo_line(), "Cannot open file for writing: No such file or directory");
    // A failed save must not clear the flag, or the next save would report that there is nothing
    // to write.
    EXPECT_TRUE(ed.cb()->changed());
    EXPECT_EQ(TempDir::read(path), "a");
}

TEST_F(Files, WriteFileRenamesTheBufferAndVisitsTheNewFile) {
    find(d.write("one", "1\n"));
    f.type("x");
    f.type(std::string(WRITE_FILE) + d.file("two") + "\r");
    EXPECT_EQ(ed.cb()->name, "two");
    EXPECT_EQ(ed.cb()->file_name, d.file("two"));
    // The buffer now matches the file just written, and that file has no older content to keep, so
    // both flags are off.
    EXPECT_EQ(ed.cb()->flags & (bflag::CHANGED | bflag::BACKUP), 0);
    f.type("y" + std::string(SAVE));
    EXPECT_EQ(TempDir::read(d.file("two")), "xy1\n");
    EXPECT_FALSE(TempDir::exists(d.file("two~")));  // no backup for the new file
    EXPECT_EQ(TempDir::read(d.file("one")), "1\n");

    // A name taken by another buffer gets a suffix; the buffer's own does not.
    ::mkdir(d.file("sub").c_str(), 0755);
    // The last part of the path is "two" again, and only this buffer has that name, so it keeps it
    // without a suffix.
    f.type(std::string(WRITE_FILE) + d.file("sub/two") + "\r");
    EXPECT_EQ(ed.cb()->name, "two");
    find(d.write("sub/one", ""));
    f.type(std::string(WRITE_FILE) + d.file("two") + "\r");
    // The buffer visiting sub/two already holds the plain name, although its file is a different
    // one.
    EXPECT_EQ(ed.cb()->name, "two<2>");
    // Also when the other buffer visits the very file written: two buffers
    // never share a name.
    find(d.write("three", ""));
    f.type(std::string(WRITE_FILE) + d.file("sub/two") + "\r");
    // "two" and "two<2>" are both in use by now, so the next free number is 3.
    EXPECT_EQ(ed.cb()->name, "two<3>");
    // The earlier buffer keeps its name and file even though another one has just written to the
    // same path.
    EXPECT_EQ(buffer_find(ed, "two", false)->file_name, d.file("sub/two"));
}

TEST_F(Files, SaveSomeBuffersSavesThroughTheHook) {
    std::string a = d.write("a", "A");
    std::string b = d.write("b", "B");
    find(a);
    f.type("1");
    find(b);
    f.type("2");
    // No answer is typed or queued: with this argument the changed buffers are saved without
    // asking.
    EXPECT_EQ(save_some_buffers(ed, arg::UNIVERSAL), 0);
    EXPECT_EQ(TempDir::read(a), "1A");
    EXPECT_EQ(TempDir::read(b), "2B");
    // The backup shows that these saves take the same steps as a save typed by the user.
    EXPECT_TRUE(TempDir::exists(a + "~"));
}

TEST_F(Files, IncompleteReadMakesTheBufferReadOnly) {
    // Lowers the limit for this editor, so that a line of TEST_LINE_LIMIT + 1 bytes is already too
    // long.
    ed.line_store.line_max = TEST_LINE_LIMIT;
    std::string big = "first\nsecond\n" + std::string(TEST_LINE_LIMIT + 1, 'z') + "\nlast\n";
    std::string path = d.write("big", big);
    find(path);
    EXPECT_EQ(f.echo_line(), "Line too long: file partly read; buffer made read-only");
    // Reading stops at the line that does not fit: what came before is kept, and "last" is left
    // out although it would fit.
    EXPECT_EQ(f.text(), "first\nsecond");
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(mode_line().substr(0, 5), "--%%-");
    f.type("x");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer big>");
    EXPECT_EQ(f.text(), "first\nsecond");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "(No changes need to be saved)");
    // The buffer holds only part of the file, so a save that went through would have cut off the
    // rest.
    EXPECT_EQ(TempDir::read(path), big);

    // The longest line plus one byte.
    find(d.write("edge", "a\n" + std::string(TEST_LINE_LIMIT + 1, 'e')));
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(f.text(), "a");

    // A read error.
    ed.files.sys_read = [](int, void*, unsigned long) -> long {
        errno = EIO;
        return -1;
    };
    find(d.write("unreadable", "text"));
    // Back to ordinary reading, which the visit and the insertion below depend on.
    ed.files.sys_read = nullptr;
    EXPECT_EQ(f.echo_line(), "File read error (Input/output error): file partly read; buffer made read-only");
    EXPECT_TRUE(ed.cb()->read_only());

    // Inserted text is not the buffer's file: it says so and stays writable.
    find(d.write("target", "t"));
    f.type(std::string(INSERT_FILE) + path + "\r");
    EXPECT_EQ(f.echo_line(), "Line too long: file partly inserted");
    // The kept part goes in at the cursor, before the "t", and no newline is added after "second".
    EXPECT_EQ(f.text(), "first\nsecondt");
    EXPECT_FALSE(ed.cb()->read_only());
}

}  // namespace
}  // namespace qe::test
