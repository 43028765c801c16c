// The built program on the terminals a user has: inside GNU screen (whose
// description comes in TERMCAP), as alacritty and kitty (from the terminfo
// database), in a 250 x 80 window, through a resize during a prompt, and
// with a file of C1 control bytes on a non-UTF-8 display.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

using Rows = std::vector<std::string>;

std::string row(const Rows& rows, int r) {
    return r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : std::string();
}

bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool have(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The editor draws its screen there and leaves on C-x C-c with status 0.
void runs_and_quits(TmuxSession& s, int mode_row) {
    ASSERT_TRUE(s.wait_for([&](const Rows& rows) { return starts(row(rows, mode_row), "-----Qe: *scratch*"); }))
        << s.screen_text();
    s.send_keys("abc");
    ASSERT_TRUE(s.wait_for([](const Rows& rows) { return row(rows, 0) == "abc"; })) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(0, 3));
    s.send_key("C-x");
    s.send_key("C-c");
}

TEST(TerminalTypesE2e, RunsInsideGnuScreen) {
    QE_SKIP_WITHOUT_TMUX();
    if (!have("command -v screen")) GTEST_SKIP() << "GNU screen is not installed";
    TempDir d;
    std::string sockets = d.file("screens");
    ASSERT_EQ(mkdir(sockets.c_str(), 0700), 0);
    TmuxSession s({"screen", "-q", QE_BINARY}, 24, 80,
                  {{"TERM", "xterm"}, {"STY", std::nullopt}, {"SCREENDIR", sockets},
                   {"SCREENRC", "/dev/null"}, {"SYSSCREENRC", "/dev/null"}});
    runs_and_quits(s, 22);
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

TEST(TerminalTypesE2e, RunsAsAlacrittyAndKitty) {
    QE_SKIP_WITHOUT_TMUX();
    for (const char* term : {"alacritty", "xterm-kitty"})
        if (!have(std::string("infocmp ") + term))
            GTEST_SKIP() << term << " is not in the terminfo database (Debian ncurses-term, kitty-terminfo)";
    for (const char* term : {"alacritty", "xterm-kitty"}) {
        SCOPED_TRACE(term);
        TmuxSession s({QE_BINARY}, 24, 80, {{"TERM", term}});
        runs_and_quits(s, 22);
        EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
    }
}

// The whole window is used: a long line wraps at column 249, the mode line
// is on row 78.
TEST(TerminalTypesE2e, UsesAWideWindowWhole) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    d.write("long.txt", std::string(400, 'x') + "\nend\n");
    TmuxSession s({QE_BINARY, "long.txt"}, 80, 250, {{"TERM", "xterm-256color"}},
                  d.path());
    ASSERT_TRUE(s.wait_for([](const Rows& rows) {
        return starts(row(rows, 78), "-----Qe: long.txt") && row(rows, 79) == "(Read 2 lines)";
    })) << s.screen_text();
    Rows rows = s.screen();
    EXPECT_EQ(row(rows, 0), std::string(249, 'x') + "\\");
    EXPECT_EQ(row(rows, 1), std::string(151, 'x'));
    EXPECT_EQ(row(rows, 2), "end");
    EXPECT_EQ(row(rows, 78).size(), 250u);
    s.send_key("C-n");
    ASSERT_TRUE(s.wait_for([&](const Rows&) { return s.cursor() == std::make_pair(2, 0); }));
}

// A resize during a prompt redraws the screen with the prompt and its reply,
// the cursor after the reply; outside a prompt the cursor goes back to the
// dot after the new size is shown.
TEST(TerminalTypesE2e, ResizeDuringAPromptKeepsThePromptAndTheReply) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, {{"TERM", "xterm"}});
    ASSERT_TRUE(s.wait_for_text("Qe: *scratch*"));
    s.send_keys("text");
    s.send_key("C-x");
    s.send_key("C-f");
    s.send_keys("abc");
    ASSERT_TRUE(s.wait_for_text("Find file: abc"));
    s.tmux({"resize-window", "-x", "70", "-y", "20"});
    ASSERT_TRUE(s.wait_for([](const Rows& rows) {
        return row(rows, 19) == "Find file: abc" && starts(row(rows, 18), "--**-Qe: *scratch*") &&
               row(rows, 0) == "text";
    })) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(19, 14));
    s.send_keys("d");
    ASSERT_TRUE(s.wait_for([](const Rows& rows) { return row(rows, 19) == "Find file: abcd"; })) << s.screen_text();
    s.send_key("C-g");
    ASSERT_TRUE(s.wait_for([](const Rows& rows) { return row(rows, 19) == "Quit"; })) << s.screen_text();

    s.tmux({"resize-window", "-x", "60", "-y", "16"});
    ASSERT_TRUE(s.wait_for([](const Rows& rows) { return row(rows, 15) == "New size 16 by 60"; })) << s.screen_text();
    ASSERT_TRUE(s.wait_for([&](const Rows&) { return s.cursor() == std::make_pair(0, 4); }))
        << s.cursor().first << "," << s.cursor().second;
}

// The incremental search's prompt, with the pattern so far, comes back
// after a resize too, and the search goes on from there.
TEST(TerminalTypesE2e, ResizeDuringAnIncrementalSearchKeepsItsPrompt) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, {{"TERM", "xterm"}});
    ASSERT_TRUE(s.wait_for_text("Qe: *scratch*"));
    s.send_keys("abc abd");
    s.send_key("C-a");
    s.send_key("C-s");
    s.send_keys("ab");
    ASSERT_TRUE(s.wait_for_text("I-search: ab"));
    s.tmux({"resize-window", "-x", "70", "-y", "20"});
    ASSERT_TRUE(s.wait_for([](const Rows& rows) { return row(rows, 19) == "I-search: ab"; })) << s.screen_text();
    s.send_keys("d");
    ASSERT_TRUE(s.wait_for([](const Rows& rows) { return row(rows, 19) == "I-search: abd"; })) << s.screen_text();
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for([&](const Rows&) { return s.cursor() == std::make_pair(0, 7); }))
        << s.cursor().first << "," << s.cursor().second;
}

bool holds_c1(const std::string& bytes) {
    for (unsigned char b : bytes)
        if (b >= 0x80 && b <= 0x9f) return true;
    return false;
}

// Everything the editor sends for a file of C1 bytes visited unconverted
// (the text, the file name in the mode line and in "Wrote ...") holds no C1
// byte: they show as '~' and a letter.
TEST(TerminalTypesE2e, C1BytesNeverReachANonUtf8Terminal) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    d.write("c1.txt", TempDir::read(std::string(QE_SOURCE_DIR) + "/tests/fixtures/c1.txt"));
    TmuxSession s({QE_BINARY}, 24, 80, {{"TERM", "xterm"}, {"LANG", "C"}, {"LC_ALL", "C"}},
                  d.path());
    ASSERT_TRUE(s.wait_for_text("Qe: *scratch*")) << s.screen_text();
    std::string out = d.file("output");
    s.tmux({"pipe-pane", "-o", "cat > " + out});
    s.send_key("C-u");
    s.send_keys("0");
    s.send_key("C-x");
    s.send_key("C-f");
    s.send_keys("c1.txt");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("(Read 3 lines)")) << s.screen_text();
    s.send_keys("z");
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for([](const Rows& rows) {
        return row(rows, 0) == "zE~[31mRED9B" && row(rows, 1) == "G~]0;OSC9D^GH" && row(rows, 2) == "I~[2J" &&
               starts(row(rows, 22), "-----Qe: c1.txt") && starts(row(rows, 23), "Wrote ");
    })) << s.screen_text();
    s.tmux({"pipe-pane"});
    std::string sent = TempDir::read(out);
    EXPECT_NE(sent.find("~[31mRED9B"), std::string::npos) << sent.size();
    EXPECT_FALSE(holds_c1(sent));
}

}  // namespace
}  // namespace qe::test
