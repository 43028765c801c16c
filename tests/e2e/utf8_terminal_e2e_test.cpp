// The built program in a UTF-8 terminal with a UTF-8 locale: Japanese files
// in EUC, JIS, Shift-JIS and UTF-8 show as their characters, the cursor
// follows them, and Japanese typed in UTF-8 is saved in the file's own code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/iconv_converter.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

TmuxSession start(const TempDir& d, const std::string& file) {
    return TmuxSession({QE_BINARY, file}, 24, 80,
                       {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}, d.path());
}

std::string iconv_text(const std::string& text, const char* from, const char* to) {
    Converter c(from, to);
    std::string out;
    EXPECT_TRUE(c.run(text, &out));
    return out;
}

bool rows_begin(TmuxSession& s, const std::vector<std::string>& expected) {
    return s.wait_for([&](const std::vector<std::string>& rows) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (i >= rows.size() || rows[i] != expected[i]) return false;
        return true;
    });
}

// Two lines of Japanese; the Greek letters are drawn one cell wide and so
// padded with a space each.
const std::string TEXT_UTF8 = "日本語のテキスト、ＡＢＣ\nギリシャ文字αβと漢字\n";
const std::vector<std::string> SHOWN = {"日本語のテキスト、ＡＢＣ", "ギリシャ文字α β と漢字"};

TEST(Utf8TerminalE2e, FilesInEachCodeShowAsTheirCharacters) {
    QE_SKIP_WITHOUT_TMUX();
    struct Code {
        const char* iconv_name;
        const char* letter;
    } codes[] = {{"EUC-JP", "E"}, {"SHIFT_JIS", "S"}, {"ISO-2022-JP", "J"}};
    for (const Code& c : codes) {
        SCOPED_TRACE(c.iconv_name);
        TempDir d;
        d.write("t.txt", iconv_text(TEXT_UTF8, "UTF-8", c.iconv_name));
        TmuxSession s = start(d, "t.txt");
        ASSERT_TRUE(rows_begin(s, SHOWN)) << s.screen_text();
        ASSERT_TRUE(s.wait_for_text(std::string("(") + c.letter + "UU:")) << s.screen_text();
        s.send_key("C-x");
        s.send_key("C-c");
        EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
    }
}

TEST(Utf8TerminalE2e, CursorFollowsAndTypedJapaneseIsSavedInEuc) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string path = d.write("t.txt", iconv_text(TEXT_UTF8, "UTF-8", "EUC-JP"));
    TmuxSession s = start(d, "t.txt");
    ASSERT_TRUE(rows_begin(s, SHOWN)) << s.screen_text();
    // Down to the second line, then over ギリシャ文字 and α: the cursor
    // stands on β, after α's padding.
    s.send_key("C-n");
    for (int i = 0; i < 7; ++i) s.send_key("C-f");
    ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>&) { return s.cursor() == std::make_pair(1, 14); }))
        << s.cursor().first << "," << s.cursor().second << "\n" << s.screen_text();
    s.send_keys("と仮名");
    ASSERT_TRUE(rows_begin(s, {SHOWN[0], "ギリシャ文字α と仮名β と漢字"})) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(1, 20));
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + path)) << s.screen_text();
    EXPECT_TRUE(TempDir::read(path) == iconv_text("日本語のテキスト、ＡＢＣ\nギリシャ文字αと仮名βと漢字\n", "UTF-8", "EUC-JP"));
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

// A UTF-8 file, with characters that have no JIS X 0208 pair, opens as
// "U", shows as it is, takes a typed word, and is saved in UTF-8.
TEST(Utf8TerminalE2e, AUtf8FileIsEditedAndSavedInUtf8) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string path = d.write("u.txt", "caf\xc3\xa9 \xe2\x91\xa0 \xef\xbd\x9e\n日本語\n");
    TmuxSession s = start(d, "u.txt");
    ASSERT_TRUE(rows_begin(s, {"café  ①  ～", "日本語"})) << s.screen_text();
    ASSERT_TRUE(s.wait_for_text("(UUU:")) << s.screen_text();
    s.send_key("C-n");
    s.send_key("C-e");
    s.send_keys("の文章😀");
    ASSERT_TRUE(rows_begin(s, {"café  ①  ～", "日本語の文章😀"})) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(1, 14));
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + path)) << s.screen_text();
    EXPECT_EQ(TempDir::read(path), "caf\xc3\xa9 \xe2\x91\xa0 \xef\xbd\x9e\n日本語の文章😀\n");
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

}  // namespace
}  // namespace qe::test
