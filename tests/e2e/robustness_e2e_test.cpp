// End to end: inputs that once hung the editor, left stale rows or aborted
// it, on the built program in a real terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

// Drives awkward input through a tmux session and compares whole screen rows, waiting until the
// expected picture appears. The tests share a 24 by 80 screen, where rows 0 to 21 hold text, row
// 22 the mode line and row 23 the echo line. A row number past the end of the captured screen
// counts as a mismatch, so a short capture just makes the wait go on.
bool row_is(const std::vector<std::string>& rows, int r, const std::string& text) {
    return r < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(r)] == text;
}

// Takes the file list by value because the program's path is put in front of it; the names are
// relative to the temporary directory.
TmuxSession start(const TempDir& d, std::vector<std::string> files, TmuxSession::Env env = {}) {
    files.insert(files.begin(), QE_BINARY);
    return TmuxSession(files, 24, 80, env, d.path());
}

void quit(TmuxSession& s) {
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

// After each count and command, a key typed must show at once.
TEST(RobustnessE2e, TheLargestCountsComeBack) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    d.write("f", "one\ntwo\nthree\n");
    TmuxSession s = start(d, {"f"});
    ASSERT_TRUE(s.wait_for_text("(Read 3 lines)")) << s.screen_text();
    const std::vector<std::vector<std::string>> commands = {
        {"C-f"}, {"C-b"}, {"C-d"}, {"C-v"}, {"M-v"}, {"C-x", "^"},
    };
    // The first count is the smallest 32-bit integer, the second is one above the largest, and the
    // third lies far outside that range.
    for (const char* count : {"-2147483648", "2147483648", "-99999999999"}) {
        for (const auto& keys : commands) {
            s.send_key("C-u");
            s.send_keys(count);
            for (const std::string& k : keys) s.send_key(k);
            // Going back to the start puts the Q at row 0, column 0, wherever the command left the
            // cursor.
            s.send_key("M-<");
            s.send_keys("Q");
            ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return !rows.empty() && rows[0].starts_with("Q"); }))
                << count << " " << keys[0] << "\n" << s.screen_text();
            // The Q is deleted and seen to go before the next round; a Q left over would satisfy
            // the next wait without the editor having answered.
            s.send_key("M-<");
            s.send_key("C-d");
            ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return !rows.empty() && !rows[0].starts_with("Q"); }))
                << s.screen_text();
        }
    }
}

TEST(RobustnessE2e, TypingInATopLineShownFromItsSecondRow) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    // On 80 columns the 100 letters fill two rows: 79 and a backslash, then the other 21.
    d.write("long", std::string(100, 'A') + "\nline2\nline3\nline4\n");
    TmuxSession s = start(d, {"long"});
    ASSERT_TRUE(s.wait_for_text("(Read 4 lines)")) << s.screen_text();
    // Scrolling by one row leaves the 21-letter remainder on row 0 and line2 on row 1.
    s.send_key("C-u");
    s.send_keys("1");
    s.send_key("C-v");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return row_is(rows, 1, "line2"); })) << s.screen_text();
    s.send_key("C-e");
    s.send_keys("x");
    // Typing at the line's end brings its first row back into view, so the lines below must each
    // move down one row, line2 from row 1 to row 2.
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_is(rows, 0, std::string(79, 'A') + "\\") && row_is(rows, 1, std::string(21, 'A') + "x") &&
               row_is(rows, 2, "line2") && row_is(rows, 3, "line3") && row_is(rows, 4, "line4");
    })) << s.screen_text();
}

TEST(RobustnessE2e, ANamedPipeIsRefusedWithoutBlocking) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string pipe = d.file("pipe");
    std::string other = d.file("other");
    // Nothing opens the other end of these pipes, so a plain blocking open for reading would wait
    // forever. One pipe is named on the command line, the other through the find-file prompt.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(other.c_str(), 0644), 0);
    TmuxSession s = start(d, {"pipe"});
    ASSERT_TRUE(s.wait_for_text(pipe + " is a named pipe, not a regular file")) << s.screen_text();
    s.send_key("C-x");
    s.send_key("b");
    s.send_keys("*scratch*");
    s.send_key("Enter");
    s.send_key("C-x");
    s.send_key("C-f");
    ASSERT_TRUE(s.wait_for_text("Find file:")) << s.screen_text();
    s.send_keys("other");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
        return row_has(rows, 22, "--%%-Qe: other") && row_has(rows, 23, other + " is a named pipe, not a regular file");
    })) << s.screen_text();
    quit(s);
}

// A terminal that deletes rows but cannot insert them, and has no region.
TEST(RobustnessE2e, ATerminalWithDeleteLineOnlyScrollsAndSaves) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string termcap = d.write("termcap", "qedl|delete line only:cm=\\E[%i%d;%dH:up=\\E[A:dl=\\E[M:ce=\\E[K:\n");
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\n";
    std::string path = d.write("hundred", text);
    TmuxSession s = start(d, {"hundred"}, {{"TERM", "qedl"}, {"TERMCAP", termcap}});
    ASSERT_TRUE(s.wait_for_text("(Read 100 lines)")) << s.screen_text();
    s.send_key("C-k");
    s.send_key("C-k");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return row_is(rows, 0, "line 2") && row_is(rows, 21, "line 23"); }))
        << s.screen_text();
    for (int i = 0; i < 3; ++i) s.send_key("C-o");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return row_is(rows, 0, "") && row_is(rows, 3, "line 2") && row_is(rows, 21, "line 20");
    })) << s.screen_text();
    // A page forward keeps two lines in view: 19 and 20, last on rows 20 and 21, become rows 0 and
    // 1, and row 21 shows 19 + 21 = 40.
    s.send_key("C-v");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return row_is(rows, 0, "line 19") && row_is(rows, 21, "line 40"); })) << s.screen_text();
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + path)) << s.screen_text();
    quit(s);
    std::string expected = "\n\n\n";
    for (int i = 2; i <= 100; ++i) expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(TempDir::read(path), expected);
}

}  // namespace
}  // namespace qe::test
