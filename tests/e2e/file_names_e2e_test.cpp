// End to end in a UTF-8 locale: Japanese file names from the command line
// and through C-x C-f with completion, a Shift-JIS file with CR LF line
// ends, and a path of 300 bytes typed at the prompt.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/iconv_converter.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

TmuxSession start(const TempDir& d, std::vector<std::string> args) {
    args.insert(args.begin(), QE_BINARY);
    return TmuxSession(args, 24, 80, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}},
                       d.path());
}

std::string to_sjis(const std::string& utf8) {
    Converter c("UTF-8", "SHIFT_JIS");
    std::string out;
    EXPECT_TRUE(c.run(utf8, &out));
    return out;
}

void save(TmuxSession& s, const std::string& shown_path) {
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + shown_path)) << s.screen_text();
}

void quit(TmuxSession& s) {
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

std::vector<std::string> entries(const TempDir& d) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileNamesE2e, JapaneseNamesAreOpenedCompletedAndSavedInUtf8) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    d.write("メモ.txt", "hello\n");
    d.write("新規ファイル.txt", "other\n");
    TmuxSession s = start(d, {"メモ.txt"});
    ASSERT_TRUE(s.wait_for_text("-Qe: メモ.txt")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_text("hello")) << s.screen_text();
    s.send_keys("X");
    save(s, d.file("メモ.txt"));
    EXPECT_EQ(TempDir::read(d.file("メモ.txt")), "Xhello\n");

    // C-x C-f, one character and TAB: the name is completed as it is shown.
    s.send_key("C-x");
    s.send_key("C-f");
    s.send_keys("新");
    s.send_key("Tab");
    ASSERT_TRUE(s.wait_for_text("Find file: 新規ファイル.txt")) << s.screen_text();
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("-Qe: 新規ファイル.txt")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_text("other")) << s.screen_text();
    s.send_keys("Y");
    save(s, d.file("新規ファイル.txt"));
    EXPECT_EQ(TempDir::read(d.file("新規ファイル.txt")), "Yother\n");
    // Every file has its UTF-8 name; no other name was made.
    std::vector<std::string> want{"メモ.txt", "メモ.txt~", "新規ファイル.txt", "新規ファイル.txt~"};
    EXPECT_EQ(entries(d), want);
    quit(s);
}

TEST(FileNamesE2e, AShiftJisCrlfFileKeepsItsLineEnds) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string path = d.write("dos.txt", to_sjis("日本語\r\nテキスト\r\n"));
    TmuxSession s = start(d, {"dos.txt"});
    ASSERT_TRUE(s.wait_for_text("(SUU/CRLF:")) << s.screen_text();
    std::vector<std::string> rows = s.screen();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "日本語");  // no ^M
    EXPECT_EQ(rows[1], "テキスト");
    s.send_key("C-e");
    s.send_keys("X");
    s.send_key("Enter");
    s.send_keys("新しい行");
    ASSERT_TRUE(s.wait_for_text("新しい行")) << s.screen_text();
    save(s, path);
    EXPECT_TRUE(TempDir::read(path) == to_sjis("日本語X\r\n新しい行\r\nテキスト\r\n"));
    quit(s);
}

TEST(FileNamesE2e, APathOf300BytesIsTypedAndSaved) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string path = d.path();
    for (char c : {'a', 'b'}) {
        path += "/" + std::string(120, c);
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    path += "/" + std::string(300 - path.size() - 5, 'f') + ".txt";
    ASSERT_EQ(path.size(), 300u);
    TmuxSession s = start(d, {});
    ASSERT_TRUE(s.wait_for_text("-Qe: *scratch*")) << s.screen_text();
    s.send_key("C-x");
    s.send_key("C-f");
    s.send_keys(path);
    // The echo line shows where the typing is: the end of the name.
    ASSERT_TRUE(s.wait_for_text(path.substr(path.size() - 60))) << s.screen_text();
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("(New file)")) << s.screen_text();
    s.send_keys("long");
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + d.path())) << s.screen_text();
    EXPECT_EQ(TempDir::read(path), "long");
    quit(s);
}

}  // namespace
}  // namespace qe::test
