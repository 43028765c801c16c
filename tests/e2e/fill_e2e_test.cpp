// End to end: Japanese text filled on the built program's screen. The
// terminal gets the text in JIS and tmux, which knows no JIS kanji, shows
// each 2-byte character as the two ASCII bytes of its JIS code: the
// columns are those of the real characters, and "、" shows as !" and "。"
// as !#.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keymap.h"
#include "japanese/fill_test_util.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

// The JIS bytes of EUC text: kanji shifted in and out around each run.
std::string jis_of(const std::string& euc_text, bool escapes) {
    std::string out;
    bool kanji = false;
    for (std::size_t i = 0; i < euc_text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(euc_text[i]);
        bool two = c >= 0xA1 && c <= 0xFE;
        if (escapes && two != kanji) out += two ? "\x1b$B" : "\x1b(B";
        kanji = two;
        out += static_cast<char>(c & 0x7F);
        if (two) out += static_cast<char>(euc_text[++i] & 0x7F);
    }
    if (escapes && kanji) out += "\x1b(B";
    return out;
}

// The program with JIS for the keyboard and the display, fill column 20.
void start_jis(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
    for (const char* command : {"set-kanji-input-code", "set-kanji-display-code", "set-fill-column"}) {
        s.send_key("Escape");
        s.send_keys(std::string(command) == "set-fill-column" ? "20" : "2");
        s.send_key("Escape");
        s.send_keys(std::string("x") + command);
        s.send_key("Enter");
    }
    ASSERT_TRUE(s.wait_for_text("Fill column set to 20")) << s.screen_text();
}

const char* const kParagraph = "あいうえおかきくけこ、さしすせそたちつてと。なにぬねのはひふへほまみむめも";

bool rows_are(TmuxSession& s, const std::vector<std::string>& expected) {
    return s.wait_for([&](const std::vector<std::string>& rows) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (i >= rows.size() || rows[i] != expected[i]) return false;
        return true;
    });
}

// Closing marks hang past column 20 and no row begins with one.
const std::vector<std::string>& filled_rows() {
    static const std::vector<std::string> rows = {
        jis_of(euc("あいうえおかきくけこ、"), false), jis_of(euc("さしすせそたちつてと。"), false),
        jis_of(euc("なにぬねのはひふへほ"), false), jis_of(euc("まみむめも"), false)};
    return rows;
}

// Leaves without saving the changed *scratch*.
void quit(TmuxSession& s) {
    s.send_key("C-x");
    s.send_key("C-c");
    s.send_keys("yes");
    s.send_key("Enter");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

TEST(FillE2e, FillParagraphOnJapaneseText) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, {{"TERM", "tmux-256color"}});
    start_jis(s);
    s.send_keys(jis_of(euc(kParagraph), true));
    s.send_key("Escape");
    s.send_keys("q");
    EXPECT_TRUE(rows_are(s, filled_rows())) << s.screen_text();
    quit(s);
}

TEST(FillE2e, AutoFillWrapsJapaneseAsItIsTyped) {
    QE_SKIP_WITHOUT_TMUX();
    if (!command_by_name("auto-fill-mode")) GTEST_SKIP() << "auto-fill-mode is not built in";
    TmuxSession s({QE_BINARY}, 24, 80, {{"TERM", "tmux-256color"}});
    start_jis(s);
    s.send_key("Escape");
    s.send_keys("xauto-fill-mode");
    s.send_key("Enter");
    s.send_keys(jis_of(euc(kParagraph), true));
    EXPECT_TRUE(rows_are(s, filled_rows())) << s.screen_text();
    quit(s);
}

}  // namespace
}  // namespace qe::test
