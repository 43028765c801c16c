// File names in the file system's code: opened, saved, completed, listed and
// shown through the internal code. The tests set the names' code directly,
// as a locale would, and leave the environment alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_fixture.h"
#include "files/file_io.h"
#include "files/files.h"
#include "japanese/kanji.h"
#include "text/line.h"

namespace qe::test {
namespace {

// メモ, 新規 and 日本 in EUC (typed and shown) and in UTF-8 (on disk).
const std::string MEMO_EUC = "\xa5\xe1\xa5\xe2";
const std::string MEMO_UTF8 = "\xe3\x83\xa1\xe3\x83\xa2";
const std::string SHINKI_EUC = "\xbf\xb7\xb5\xac";
const std::string SHINKI_UTF8 = "\xe6\x96\xb0\xe8\xa6\x8f";
const std::string NIHON_EUC = "\xc6\xfc\xcb\xdc";
const std::string NIHON_UTF8 = "\xe6\x97\xa5\xe6\x9c\xac";

class LocaleNames : public FileTest {
protected:
    LocaleNames() { ed.kanji.name_code = KANJI_UTF8; }

    std::vector<std::string> entries() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(d.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LocaleNames, AJapaneseNameIsVisitedEditedAndSavedUnderItsOwnBytes) {
    d.write(MEMO_UTF8 + ".txt", "old\n");
    find(d.path() + "/" + MEMO_EUC + ".txt");
    EXPECT_EQ(f.echo_line(), "(Read 1 line)");
    EXPECT_EQ(ed.cb()->name, MEMO_EUC + ".txt");
    EXPECT_EQ(ed.cb()->file_name, d.file(MEMO_UTF8 + ".txt"));
    EXPECT_NE(mode_line().find(MEMO_EUC + ".txt"), std::string::npos);
    f.type("new ");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "Wrote " + d.path() + "/" + MEMO_EUC + ".txt");
    EXPECT_EQ(TempDir::read(d.file(MEMO_UTF8 + ".txt")), "new old\n");
    // write-file makes the file under the name typed, in UTF-8.
    f.type(std::string(WRITE_FILE) + d.path() + "/" + SHINKI_EUC + ".txt\r");
    EXPECT_EQ(f.echo_line(), "Wrote " + d.path() + "/" + SHINKI_EUC + ".txt");
    EXPECT_EQ(ed.cb()->name, SHINKI_EUC + ".txt");
    std::vector<std::string> want{MEMO_UTF8 + ".txt", MEMO_UTF8 + ".txt~", SHINKI_UTF8 + ".txt"};
    EXPECT_EQ(entries(), want);
}

TEST_F(LocaleNames, CompletionListsAndExtendsShownNames) {
    d.write(MEMO_UTF8 + ".txt", "memo");
    d.write(MEMO_UTF8 + "2.txt", "");
    ::mkdir(d.file(NIHON_UTF8).c_str(), 0755);
    d.write(NIHON_UTF8 + "/" + SHINKI_UTF8, "deep");
    std::string dir = d.path() + "/";
    EXPECT_EQ(f.prompt_after(std::string(FIND_FILE) + dir + "\xa5\xe1\t"), "Find file: " + dir + MEMO_EUC);
    EXPECT_EQ(f.prompt_after(std::string(FIND_FILE) + dir + "\xc6\xfc\t"), "Find file: " + dir + NIHON_EUC + "/");
    EXPECT_EQ(f.prompt_after(std::string(FIND_FILE) + dir + NIHON_EUC + "/\xbf\t"),
              "Find file: " + dir + NIHON_EUC + "/" + SHINKI_EUC);
    f.type(std::string(FIND_FILE) + dir + NIHON_EUC + "/\xbf\xb7\t\r");
    EXPECT_EQ(f.text(), "deep");
    // Ambiguous: the list shows both names as they are shown everywhere.
    std::string listed;
    ed.term.script_end = [&] {
        if (listed.empty())
            for (int r = 0; r < 22; ++r) listed += f.row(r) + "\n";
        return 7;
    };
    f.type(std::string(FIND_FILE) + dir + MEMO_EUC + "\t");
    ed.term.script_end = nullptr;
    EXPECT_NE(listed.find("Possible completions are:"), std::string::npos);
    EXPECT_NE(listed.find(MEMO_EUC + ".txt"), std::string::npos);
    EXPECT_NE(listed.find(MEMO_EUC + "2.txt"), std::string::npos);
}

TEST_F(LocaleNames, DirectoriesAndTheBufferListAreShownConverted) {
    ::mkdir(d.file(NIHON_UTF8).c_str(), 0755);
    ScopedChdir back(d.path());  // cd changes the process's directory
    ed.files.directory = d.path();
    f.type("\x1bx" "cd\r" + NIHON_EUC + "\r");
    EXPECT_EQ(f.echo_line(), "Current directory is now " + d.path() + "/" + NIHON_EUC);
    EXPECT_EQ(ed.files.directory, d.file(NIHON_UTF8));
    f.type("\x1bx" "pwd\r");
    EXPECT_EQ(f.echo_line(), "Current directory: " + d.path() + "/" + NIHON_EUC);
    // Relative names now go by the new directory.
    find(MEMO_EUC);
    EXPECT_EQ(ed.cb()->file_name, d.file(NIHON_UTF8 + "/" + MEMO_UTF8));
    f.type("\x18\x02");  // C-x C-b
    bool listed = false;
    for (int r = 0; r < 22; ++r) listed |= f.row(r).find(d.path() + "/" + NIHON_EUC + "/" + MEMO_EUC) != std::string::npos;
    EXPECT_TRUE(listed);
}

// Bytes the internal code cannot hold: the name is shown escaped, the file
// is read and saved under its exact bytes, and typing the shown name is the
// same file.
TEST_F(LocaleNames, ANameTheInternalCodeCannotHoldKeepsItsBytes) {
    const std::string latin1 = std::string("caf\xe9") + "\xf0\x9f\x98\x80";  // é in Latin-1, an emoji
    const std::string shown = "caf\\xE9\\xF0\\x9F\\x98\\x80";
    std::string path = d.write(latin1, "text");
    visit_startup_files(ed, {{path.c_str()}});
    EXPECT_EQ(ed.cb()->name, shown);
    f.type("X");
    EXPECT_NE(mode_line().find(shown), std::string::npos);
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "Wrote " + d.path() + "/" + shown);
    EXPECT_EQ(TempDir::read(path), "Xtext");
    int before = buffer_count();
    find(d.path() + "/" + shown);
    EXPECT_EQ(buffer_count(), before);  // the buffer that visits it
    std::vector<std::string> want{latin1, latin1 + "~"};
    EXPECT_EQ(entries(), want);
}

// A buffer name holds at most 23 bytes of the shown name, in whole
// characters.
TEST_F(LocaleNames, BufferNamesAreCutBetweenCharacters) {
    std::string utf8, euc;
    for (int i = 0; i < 6; ++i) {
        utf8 += MEMO_UTF8;
        euc += MEMO_EUC;
    }
    find(d.path() + "/" + euc);  // 24 bytes shown
    EXPECT_EQ(ed.cb()->file_name, d.file(utf8));
    EXPECT_EQ(ed.cb()->name, euc.substr(0, 22));
}

// In a Shift-JIS locale: 表 has 0x5C, a backslash, for its second byte.
TEST_F(LocaleNames, AShiftJisNameWithABackslashByte) {
    ed.kanji.name_code = KANJI_SJIS;
    std::string path = d.write("\x95\x5c.txt", "sjis");
    find(d.path() + "/\xc9\xbd.txt");
    EXPECT_EQ(f.text(), "sjis");
    EXPECT_EQ(ed.cb()->name, "\xc9\xbd.txt");
    f.type("!");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "Wrote " + d.path() + "/\xc9\xbd.txt");
    EXPECT_EQ(TempDir::read(path), "!sjis");
}

// A typed name with a byte that no UTF-8 character has makes no file.
TEST_F(LocaleNames, ANameWithNoFormInTheCodeIsRefused) {
    f.type("text");
    f.type(std::string(WRITE_FILE) + d.path() + "/a\x11\x85" "b\r");  // C-q 0x85
    EXPECT_EQ(f.echo_line(), "File name has a character that UTF-8 cannot hold");
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(ed.cb()->name, "*scratch*");
}

}  // namespace
}  // namespace qe::test
