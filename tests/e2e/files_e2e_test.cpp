// End to end: the built program visits files named on its command line,
// edits them and saves them, in a real terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

// The program in a 24-row pane, in directory dir, with the named files.
TmuxSession start(const TempDir& d, std::vector<std::string> files) {
    files.insert(files.begin(), QE_BINARY);
    return TmuxSession(files, 24, 80, {}, d.path());
}

// Types text at the cursor and saves with C-x C-s.
void type_and_save(TmuxSession& s, const std::string& text, const std::string& path) {
    s.send_keys(text);
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + path)) << s.screen_text();
}

void save_and_quit(TmuxSession& s) {
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

TEST(FilesE2e, VisitEditSaveMakesABackup) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string path = d.write("notes.txt", "hello world\nsecond line\n");
    TmuxSession s = start(d, {"notes.txt"});
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_has(rows, 0, "hello world") && row_has(rows, 1, "second line") &&
               row_has(rows, 22, "Qe: notes.txt") && row_has(rows, 22, "(-EE:") && row_has(rows, 23, "(Read 2 lines)");
    })) << s.screen_text();
    s.send_keys("NEW ");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_has(rows, 0, "NEW hello world") && row_has(rows, 22, "--**-Qe: notes.txt");
    })) << s.screen_text();
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + path)) << s.screen_text();
    EXPECT_EQ(TempDir::read(path), "NEW hello world\nsecond line\n");
    EXPECT_EQ(TempDir::read(path + "~"), "hello world\nsecond line\n");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return row_has(rows, 22, "-----Qe: notes.txt"); }))
        << s.screen_text();
    save_and_quit(s);  // nothing left to save: exits at once
}

TEST(FilesE2e, EachFileKeepsItsDetectedCode) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string euc = d.write("euc.txt", "\xa4\xa2\xa4\xa4\n");
    std::string sjis = d.write("sjis.txt", "\x82\xa0\x82\xa2\n");
    TmuxSession s = start(d, {"euc.txt", "sjis.txt"});
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_has(rows, 22, "Qe: sjis.txt") && row_has(rows, 22, "(SEE:");
    })) << s.screen_text();
    type_and_save(s, "x", sjis);
    EXPECT_EQ(TempDir::read(sjis), "x\x82\xa0\x82\xa2\n");

    // The other file is in its own buffer: visiting it again shows it.
    s.send_key("C-x");
    s.send_key("C-f");
    ASSERT_TRUE(s.wait_for_text("Find file:")) << s.screen_text();
    s.send_keys("euc.txt");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_has(rows, 22, "Qe: euc.txt") && row_has(rows, 22, "(EEE:");
    })) << s.screen_text();
    type_and_save(s, "y", euc);
    EXPECT_EQ(TempDir::read(euc), "y\xa4\xa2\xa4\xa4\n");
    save_and_quit(s);
}

// A JIS file as today's tools write it (ESC $ B, ESC ( B) keeps its escapes
// when saved, so a backslash after Japanese text stays a backslash.
TEST(FilesE2e, AJisFileKeepsItsEscapesWhenSaved) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    const std::string jis = "\x1b$B\x46\x7c\x4b\x5c\x1b(B C:\\dir ~\n";  // "日本 C:\dir ~"
    std::string path = d.write("mail.jis", jis);
    TmuxSession s = start(d, {"mail.jis"});
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_has(rows, 22, "Qe: mail.jis") && row_has(rows, 22, "(JEE:") && row_has(rows, 23, "(Read 1 line)");
    })) << s.screen_text();
    type_and_save(s, "> ", path);
    EXPECT_EQ(TempDir::read(path), "> " + jis);
    save_and_quit(s);
}

// A UTF-8 file with a broken sequence, taken for Shift-JIS, would not be
// saved back as it was: it is shown read-only, and leaving the editor
// leaves it as it was.
TEST(FilesE2e, AFileThatConversionWouldChangeIsShownReadOnly) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    const std::string utf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\n";  // "日本" and half of "語"
    std::string path = d.write("utf8.txt", utf8);
    TmuxSession s = start(d, {"utf8.txt"});
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_has(rows, 22, "--%%-Qe: utf8.txt") && row_has(rows, 22, "(SEE:") &&
               row_has(rows, 23, "File holds bytes that Shift-JIS conversion would change; buffer made read-only");
    })) << s.screen_text();
    s.send_keys("x");
    ASSERT_TRUE(s.wait_for_text("Buffer is read-only: #<buffer utf8.txt>")) << s.screen_text();
    save_and_quit(s);
    EXPECT_EQ(TempDir::read(path), utf8);
}

}  // namespace
}  // namespace qe::test
