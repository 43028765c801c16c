// End to end: regular-expression search and replace over Japanese text in
// the built program, saved and read back byte for byte; and the changed
// flag after a query replace is undone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

TmuxSession start(const TempDir& d, const std::string& file) {
    return TmuxSession({QE_BINARY, file}, 24, 80, {}, d.path());
}

bool echo_is(TmuxSession& s, const std::string& text) {
    return s.wait_for([&](const std::vector<std::string>& rows) { return rows.size() == 24 && rows[23] == text; });
}

bool mode_line_starts(TmuxSession& s, const std::string& text) {
    return s.wait_for([&](const std::vector<std::string>& rows) { return rows.size() > 22 && rows[22].rfind(text, 0) == 0; });
}

// M-x NAME RET, waiting for the command's first prompt.
void run_command(TmuxSession& s, const std::string& name, const std::string& prompt) {
    s.send_key("Escape");
    s.send_keys("x");
    ASSERT_TRUE(s.wait_for_text("M-x")) << s.screen_text();
    s.send_keys(name);
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text(prompt)) << s.screen_text();
}

TEST(RegexE2E, SearchAndReplaceOverJapaneseTextSaveWholeCharacters) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    // "xあい" and "日本語", in EUC.
    std::string path = d.write("ja.txt", "x\xa4\xa2\xa4\xa4\n\xc6\xfc\xcb\xdc\xb8\xec\n");
    TmuxSession s = start(d, "ja.txt");
    ASSERT_TRUE(s.wait_for_text("(Read 2 lines)")) << s.screen_text();

    // "x." ends after the whole of あ: the Z goes between あ and い.
    run_command(s, "re-search-forward", "RE Search:");
    s.send_keys("x.");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>&) { return s.cursor() == std::make_pair(0, 3); }))
        << s.screen_text();
    s.send_keys("Z");

    // Each "." of the group and the character after it are whole characters.
    s.send_key("Escape");
    s.send_keys("<");
    run_command(s, "query-replace-regexp", "RE Query replace: (default x.)");
    s.send_keys("\\(.\\)..$");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("with:")) << s.screen_text();
    s.send_keys("[\\1]");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("Query replacing")) << s.screen_text();
    s.send_keys("!");
    ASSERT_TRUE(echo_is(s, "(2 replacements done)")) << s.screen_text();

    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + path)) << s.screen_text();
    EXPECT_EQ(TempDir::read(path), "x[\xa4\xa2]\n[\xc6\xfc]\n");
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

TEST(RegexE2E, UndoingAQueryReplaceClearsTheChangedFlag) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string path = d.write("plain.txt", "foo foo\nfoo\n");
    TmuxSession s = start(d, "plain.txt");
    ASSERT_TRUE(s.wait_for_text("(Read 2 lines)")) << s.screen_text();
    s.send_key("Escape");
    s.send_keys("%");
    ASSERT_TRUE(s.wait_for_text("Query replace:")) << s.screen_text();
    s.send_keys("foo");
    s.send_key("Enter");
    s.send_keys("bar");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("Query replacing")) << s.screen_text();
    s.send_keys("!");
    ASSERT_TRUE(s.wait_for_rows({"bar bar", "bar"})) << s.screen_text();
    ASSERT_TRUE(mode_line_starts(s, "--**-Qe: plain.txt")) << s.screen_text();

    s.send_key("C-_");
    ASSERT_TRUE(s.wait_for_rows({"foo foo", "foo"})) << s.screen_text();
    ASSERT_TRUE(mode_line_starts(s, "-----Qe: plain.txt")) << s.screen_text();
    // Nothing to save: the editor ends at once, the file as it was.
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
    EXPECT_EQ(TempDir::read(path), "foo foo\nfoo\n");
}

}  // namespace
}  // namespace qe::test
