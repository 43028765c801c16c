// The file and directory commands and the files named at start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_io.h"
#include "files/files.h"
#include "files/file_fixture.h"
#include "japanese/kanji.h"
#include "text/line.h"

namespace qe::test {
namespace {

using FileCommands = FileTest;

TEST_F(FileCommands, BufferNamesAreUniqueAndCut) {
    ::mkdir(d.file("a").c_str(), 0755);
    ::mkdir(d.file("b").c_str(), 0755);
    ::mkdir(d.file("c").c_str(), 0755);
    find(d.write("a/notes", "A"));
    find(d.write("b/notes", "B"));
    find(d.write("c/notes", "C"));
    EXPECT_EQ(ed.cb()->name, "notes<3>");
    EXPECT_NE(buffer_find(ed, "notes<2>", false), nullptr);
    EXPECT_EQ(buffer_find(ed, "notes", false)->file_name, d.file("a/notes"));
    find(d.write("a-very-long-file-name-of-many-characters.txt", ""));
    EXPECT_EQ(ed.cb()->name, "a-very-long-file-name-o");
    find(d.write("b/a-very-long-file-name-of-another-kind", ""));
    EXPECT_EQ(ed.cb()->name, "a-very-long-file-name-o<2>");
}

TEST_F(FileCommands, AVisitedFileIsShownAsItIs) {
    std::string path = d.write("seen", "one");
    find(path);
    f.type("x");
    find(d.write("other", ""));
    d.write("seen", "changed on disk");
    find(path);
    EXPECT_EQ(ed.cb()->name, "seen");
    EXPECT_EQ(f.text(), "xone");
    EXPECT_EQ(buffer_count(), 3);
    // The same file by another spelling is the same buffer.
    find(d.path() + "//./seen");
    EXPECT_EQ(buffer_count(), 3);
}

TEST_F(FileCommands, ANewFileIsSavedWithoutBackup) {
    std::string path = d.file("fresh");
    find(path);
    EXPECT_EQ(f.echo_line(), "(New file)");
    EXPECT_EQ(ed.cb()->name, "fresh");
    EXPECT_EQ(ed.cb()->file_name, path);
    f.type("new text");
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "new text");
    EXPECT_FALSE(TempDir::exists(path + "~"));
}

TEST_F(FileCommands, ArgumentChoosesTheCodeOfThisReadOnly) {
    std::string sjis = d.write("s", "\x82\xa0");
    ed.kanji.expected_code = KANJI_EUC;
    find(sjis, C_U);  // a bare C-u: detect
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_SJIS);
    EXPECT_EQ(f.text(), "\xa4\xa2");
    EXPECT_EQ(ed.kanji.expected_code, KANJI_EUC);

    find(d.write("s0", "\x82\xa0"), std::string(C_U) + "0");  // forced: no conversion
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_NOCONV);
    EXPECT_EQ(f.text(), "\x82\xa0");

    // A negative argument uses the buffer's own code, which a new buffer
    // takes from the default.
    ed.kanji.default_fileio_code = KANJI_SJIS;
    find(d.write("e", "\xa4\xa2"), std::string(C_U) + "-");
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_SJIS);
    EXPECT_EQ(f.text(), "\xa4\xa2");  // not Shift-JIS lead bytes: kept
    EXPECT_EQ(ed.kanji.expected_code, KANJI_EUC);

    int before = buffer_count();
    find(d.write("five", "5"), std::string(C_U) + "5");
    EXPECT_EQ(f.echo_line(), "Invalid argument 5");
    EXPECT_EQ(buffer_count(), before);
    EXPECT_EQ(ed.kanji.expected_code, KANJI_EUC);
}

TEST_F(FileCommands, WriteProtectedAndReadOnlyVisits) {
    std::string path = d.write("ro", "text");
    ::chmod(path.c_str(), 0444);
    find(path);
    EXPECT_EQ(f.echo_line(), "File is write protected");
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(f.row(22).substr(0, 5), "--%%-");

    std::string plain = d.write("plain", "p");
    f.type(std::string("\x18\x12") + plain + "\r");  // find-file-read-only
    EXPECT_EQ(f.echo_line(), "(Read 0 lines)");
    EXPECT_TRUE(ed.cb()->read_only());
    // Already visited and writable: find-file-read-only makes it read-only.
    find(d.write("w", "w"));
    EXPECT_FALSE(ed.cb()->read_only());
    find(d.file("plain"));
    f.type(std::string("\x18\x12") + d.file("w") + "\r");
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(ed.cb()->name, "w");
}

// A file the user may not write, whatever its bits say (root is refused
// too on a read-only mount): visited read-only with the system's reason;
// toggle-read-only lets the user try, and the save's own reason shows.
TEST_F(FileCommands, UnwritableFilesAreVisitedReadOnlyWithTheReason) {
    struct Case {
        int reason;
        const char* message;
    } cases[] = {
        {EACCES, "File is write protected: Permission denied"},
        {EROFS, "File is write protected: Read-only file system"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string path = d.write("u" + std::to_string(n++), "text\n");
        ed.files.fault = [&c](FileCall call) { return call == FileCall::Access ? c.reason : 0; };
        find(path);
        EXPECT_EQ(f.echo_line(), c.message);
        EXPECT_TRUE(ed.cb()->read_only());
        EXPECT_EQ(f.row(22).substr(0, 5), "--%%-");
        f.type("x");
        EXPECT_EQ(TempDir::read(path), "text\n");  // refused
        // The user tries anyway; the open fails with the system's reason.
        f.type(std::string("\x1bxtoggle-read-only\r") + "y");
        ed.files.fault = [&c](FileCall call) {
            return call == FileCall::Open || call == FileCall::Backup ? c.reason : 0;
        };
        EXPECT_EQ(f.prompt_after(SAVE),
                  std::string("Backup error (") + std::strerror(c.reason) + "), save anyway? (yes or no)");
        f.type(std::string(SAVE) + "yes\r");
        EXPECT_EQ(f.echo_line(), std::string("Cannot open file for writing: ") + std::strerror(c.reason));
        ed.files.fault = nullptr;
        f.type(SAVE);
        EXPECT_EQ(f.echo_line(), "Wrote " + path);
        EXPECT_EQ(TempDir::read(path), "ytext\n");
    }
    // A writable file is not read-only.
    find(d.write("w", "w"));
    EXPECT_FALSE(ed.cb()->read_only());
}

TEST_F(FileCommands, FindFileInOtherWindow) {
    std::string path = d.write("other", "x");
    f.type(std::string("\x18" "4\x06") + path + "\r");
    ASSERT_NE(ed.windows->next, nullptr);
    EXPECT_EQ(ed.cw()->buffer, ed.cb());
    EXPECT_EQ(ed.cb()->name, "other");
    EXPECT_NE(ed.cw(), ed.windows);  // the lower window
    EXPECT_EQ(ed.windows->buffer->name, "*scratch*");
}

TEST_F(FileCommands, ANameTooLongChangesNothing) {
    // Typed relative to the directory, in components the system takes, the
    // name itself fits the reply and its full form is one byte too long.
    ed.files.directory = d.path();
    std::string typed;
    for (std::size_t total = FILE_NAME_SIZE - 1 - d.path().size(); typed.size() < total;)
        typed += typed.size() % 101 == 100 ? '/' : 'n';
    int before = buffer_count();
    find(typed);
    EXPECT_EQ(f.echo_line(), "File name too long (over 4095 bytes)");
    EXPECT_EQ(buffer_count(), before);
    EXPECT_EQ(ed.cb()->name, "*scratch*");
    f.type("text\x18\x17" + typed + "\r");  // write-file
    EXPECT_EQ(f.echo_line(), "File name too long (over 4095 bytes)");
    EXPECT_EQ(ed.cb()->name, "*scratch*");
    f.type("\x18i" + typed + "\r");  // insert-file
    EXPECT_EQ(f.echo_line(), "File name too long (over 4095 bytes)");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 0);
    // One byte less fits.
    find(typed.substr(1));
    EXPECT_EQ(f.echo_line(), "(New file)");
}

TEST_F(FileCommands, InsertFilePlacesDotAndMark) {
    std::string path = d.write("xy", "x\ny");
    f.set_text("abcd");
    ed.cw()->dot_offset = 2;
    f.type(std::string(INSERT_FILE) + path + "\r");
    EXPECT_EQ(f.echo_line(), "(Read 1 line)");
    EXPECT_EQ(f.text(), "abx\nycd");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
    Line* second = ed.cb()->first_line()->fwd;
    EXPECT_EQ(ed.cw()->mark_line, second);
    EXPECT_EQ(ed.cw()->mark_offset, 1);
    EXPECT_TRUE(ed.cb()->changed());
    EXPECT_EQ(ed.cb()->file_name[0], '\0');
    EXPECT_EQ(ed.cb()->flags & bflag::BACKUP, 0);

    // A file of two whole lines at the start of a line.
    f.set_text("end");
    f.type(std::string(INSERT_FILE) + d.write("two", "1\n2\n") + "\r");
    EXPECT_EQ(f.text(), "1\n2\nend");
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    EXPECT_EQ(ed.cw()->mark_offset, 0);

    f.type(std::string(INSERT_FILE) + d.file("missing") + "\r");
    EXPECT_EQ(f.echo_line(), "(File not found)");
    EXPECT_EQ(f.text(), "1\n2\nend");

    ed.cb()->flags |= bflag::READONLY;
    f.type(std::string(INSERT_FILE) + path + "\r");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.text(), "1\n2\nend");
    EXPECT_EQ(f.bells(), 0);
}

TEST_F(FileCommands, CdAndPwd) {
    ScopedChdir keep(std::filesystem::current_path().string());
    d.write("here", "relative");
    f.queue(d.path() + "\r");
    EXPECT_EQ(cd(ed, 0, 1), TRUE);
    f.type("");
    EXPECT_EQ(f.echo_line(), "Current directory is now " + d.path());
    EXPECT_EQ(pwd(ed, 0, 1), TRUE);
    f.type("");
    EXPECT_EQ(f.echo_line(), "Current directory: " + d.path());
    find("here");  // relative names are taken against it
    EXPECT_EQ(ed.cb()->file_name, d.file("here"));
    EXPECT_EQ(f.text(), "relative");

    f.queue("no-such-dir\r");
    EXPECT_EQ(cd(ed, 0, 1), FALSE);
    f.type("");
    EXPECT_EQ(f.echo_line(), "Can't change dir to no-such-dir");
    f.queue("\r");
    EXPECT_EQ(cd(ed, 0, 1), FALSE);
    EXPECT_EQ(ed.files.directory, d.path());
    EXPECT_EQ(std::filesystem::current_path().string(), d.path());
}

// The directory was removed behind the editor's back: cd . reaches it, but
// its name cannot be learnt. That is a failed change like any other.
TEST_F(FileCommands, CdIntoARemovedDirectoryFailsAndTheEditorCarriesOn) {
    ScopedChdir keep(std::filesystem::current_path().string());
    std::string gone = d.path() + "/gone";
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    f.queue(gone + "\r");
    ASSERT_EQ(cd(ed, 0, 1), TRUE);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    f.queue(".\r");
    EXPECT_EQ(cd(ed, 0, 1), FALSE);
    f.type("");
    EXPECT_EQ(f.echo_line(), "Can't change dir to .");
    EXPECT_EQ(ed.files.directory, gone);
    f.type("ok");
    EXPECT_EQ(f.text(), "ok");
}

TEST_F(FileCommands, StartupFilesEachGetABuffer) {
    ScopedChdir in(d.path());
    ed.files.directory = d.path();
    std::string ro = d.write("ro", "r");
    ::chmod(ro.c_str(), 0444);
    d.write("first", "1\n");
    visit_startup_files(ed, {{"first"}, {"-x"}, {"ro"}});
    f.type("");
    EXPECT_EQ(ed.cb()->name, "ro");
    EXPECT_TRUE(ed.cb()->read_only());
    EXPECT_EQ(f.echo_line(), "File is write protected");
    EXPECT_EQ(f.row(0), "r");
    Buffer* dash = buffer_find(ed, "-x", false);
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->file_name, d.file("-x"));
    Buffer* first = buffer_find(ed, "first", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer_text(first), "1\n");
    EXPECT_FALSE(first->changed());
    EXPECT_EQ(first->window_count, 0);
}

}  // namespace
}  // namespace qe::test

namespace qe::test {
namespace {

using FileNameCompletion = FileTest;

TEST_F(FileNameCompletion, FindFileCompletesAndListsFileNames) {
    d.write("alpha.txt", "a");
    d.write("alpine.txt", "b");
    ::mkdir(d.file("alps").c_str(), 0755);
    std::string dir = d.file("");
    // TAB extends to the common prefix; a second TAB lists the three names.
    EXPECT_EQ(f.prompt_after(std::string(FIND_FILE) + dir + "al\t"), "Find file: " + dir + "alp");
    f.type(std::string(FIND_FILE) + dir + "alph\t\r");
    EXPECT_EQ(ed.cb()->name, "alpha.txt");
    EXPECT_EQ(f.text(), "a");
    // The list, as it stands while the reply waits for the next key.
    std::vector<std::string> listed;
    ed.term.script_end = [&] {
        if (Buffer* list = buffer_find(ed, "*Completions*", false)) listed = buffer_lines(list);
        return 7;
    };
    f.type(std::string(FIND_FILE) + dir + "alp\t");
    ed.term.script_end = nullptr;
    // Two names to a line, the second at column 35, in directory order.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], "Possible completions are:");
    std::vector<std::string> names = {listed[1].substr(0, listed[1].find(' ')), listed[1].substr(35), listed[2]};
    EXPECT_EQ(listed[1].find_first_not_of(' ', names[0].size()), 35u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha.txt", "alpine.txt", "alps/"}));
    EXPECT_EQ(buffer_find(ed, "*Completions*", false), nullptr);  // gone with the reply
}

// Paths up to the system's limit are typed, visited and saved.
TEST_F(FileCommands, LongPathsAreVisitedAndSaved) {
    for (std::size_t length : {300u, 4095u}) {
        SCOPED_TRACE(length);
        std::string path = d.file(std::to_string(length));
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        while (path.size() + 201 + 10 < length) {
            path += "/" + std::string(200, static_cast<char>('a' + path.size() % 26));
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        }
        path += "/" + std::string(length - path.size() - 1, 'f');
        ASSERT_EQ(path.size(), length);
        find(path);
        EXPECT_EQ(f.echo_line(), "(New file)");
        EXPECT_EQ(ed.cb()->file_name, path);
        f.type("long");
        f.type(SAVE);
        EXPECT_EQ(TempDir::read(path), "long");
        EXPECT_FALSE(ed.cb()->changed());
    }
}

}  // namespace
}  // namespace qe::test
