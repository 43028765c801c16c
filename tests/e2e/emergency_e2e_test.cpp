// End to end: a hangup or a termination signal while buffers are changed
// leaves their text in NAME.save files, in each file's own code.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

// The editor on the named files of d; its standard error goes to d's file err.
TmuxSession start_logged(const TempDir& d, const std::vector<std::string>& files) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>err", QE_BINARY};
    argv.insert(argv.end(), files.begin(), files.end());
    return TmuxSession(argv, 24, 80, {}, d.path());
}

// The editor's process (the pane's shell's child), 0 when not found.
int editor_of(TmuxSession& s) { return child_of(std::stoi(s.tmux({"display-message", "-p", "#{pane_pid}"}))); }

class Emergency : public testing::TestWithParam<int> {};

TEST_P(Emergency, ChangedBuffersAreSavedBesideTheirFiles) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string euc = d.write("euc.txt", "\xa4\xa2\xa4\xa4\n");
    std::string sjis = d.write("sjis.txt", "\x82\xa0\x82\xa2\n");
    std::string plain = d.write("plain.txt", "plain\n");
    d.write("sjis.txt.save", "an older save");
    TmuxSession s = start_logged(d, {"euc.txt", "sjis.txt", "plain.txt"});
    ASSERT_TRUE(s.wait_for_text("Qe: plain.txt")) << s.screen_text();
    switch_to(s, "euc.txt");
    s.send_keys("x");
    switch_to(s, "sjis.txt");
    s.send_keys("y");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return row_has(rows, 22, "--**-Qe: sjis.txt"); }))
        << s.screen_text();

    int editor = editor_of(s);
    ASSERT_GT(editor, 0);
    ASSERT_EQ(::kill(editor, GetParam()), 0);
    EXPECT_EQ(s.wait_exit(), 1) << s.screen_text();

    EXPECT_EQ(TempDir::read(euc + ".save"), "x\xa4\xa2\xa4\xa4\n");
    EXPECT_EQ(TempDir::read(sjis + ".save"), "an older save");  // never written over
    EXPECT_EQ(TempDir::read(sjis + ".save.1"), "y\x82\xa0\x82\xa2\n");
    EXPECT_FALSE(TempDir::exists(plain + ".save"));
    // The files themselves are as they were.
    EXPECT_EQ(TempDir::read(euc), "\xa4\xa2\xa4\xa4\n");
    EXPECT_EQ(TempDir::read(sjis), "\x82\xa0\x82\xa2\n");
    std::string err = TempDir::read(d.file("err"));
    EXPECT_NE(err.find(euc + ".save"), std::string::npos) << err;
    EXPECT_NE(err.find(sjis + ".save.1"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Signals, Emergency, testing::Values(SIGHUP, SIGTERM),
                         [](const testing::TestParamInfo<int>& p) { return p.param == SIGHUP ? "Hangup" : "Terminate"; });

// Closing the window hangs the terminal up and sends hangups, often more
// than one: every changed buffer is still saved, a large one whole, under
// its .save name only once complete, and no temporary file is left.
enum class Close { KillPane, TwoHangups };

class WindowClosed : public testing::TestWithParam<Close> {};

TEST_P(WindowClosed, EveryChangedBufferIsSavedWhole) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    // Large enough that its save takes a while (a few tenths of a second),
    // so that the hangups come while it is written.
    std::string line = "0123456789abcdefghijklmnopqrstuvwxyz 0123456789abcdefghijklmnopqrstuvwxyz\n";
    std::string big_text;
    big_text.reserve(24u << 20);
    while (big_text.size() < (24u << 20)) big_text += line;
    std::string big = d.write("big.txt", big_text);
    std::string a = d.write("a.txt", "a\n");
    std::string b = d.write("b.txt", "b\n");
    TmuxSession s = start_logged(d, {"big.txt", "a.txt", "b.txt"});
    ASSERT_TRUE(s.wait_for_text("Qe: b.txt", 20000)) << s.screen_text();
    s.send_keys("1");
    switch_to(s, "a.txt");
    s.send_keys("2");
    switch_to(s, "big.txt");
    s.send_keys("3");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return row_has(rows, 22, "--**-Qe: big.txt"); }))
        << s.screen_text();

    int editor = editor_of(s);
    ASSERT_GT(editor, 0);
    if (GetParam() == Close::KillPane) {
        s.tmux({"kill-pane"});
    } else {
        ASSERT_EQ(::kill(editor, SIGHUP), 0);
        ASSERT_EQ(::kill(editor, SIGHUP), 0);
    }
    // Once the large buffer's save is seen under way, more hangups and a
    // termination.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool saw_partial = false;
    while (process_running(editor) && std::chrono::steady_clock::now() < until) {
        for (const auto& e : std::filesystem::directory_iterator(d.path()))
            if (!saw_partial && (e.path().filename().string().rfind(".big.txt.qe-partial-", 0) == 0 ||
                                 e.path().filename() == "big.txt.save")) {
                saw_partial = true;
                ::kill(editor, SIGHUP);
                ::kill(editor, SIGHUP);
                ::kill(editor, SIGTERM);
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(process_running(editor));
    std::printf("the later signals came %s\n", saw_partial ? "during the large save" : "after it");
    if (GetParam() == Close::TwoHangups) {
        EXPECT_EQ(s.wait_exit(), 1);
    }

    EXPECT_EQ(TempDir::read(a + ".save"), "2a\n");
    EXPECT_EQ(TempDir::read(b + ".save"), "1b\n");
    std::string big_saved = TempDir::read(big + ".save");
    EXPECT_EQ(big_saved.size(), big_text.size() + 1);
    EXPECT_TRUE(big_saved == "3" + big_text);
    for (const auto& e : std::filesystem::directory_iterator(d.path()))
        EXPECT_EQ(e.path().filename().string().find("qe-partial"), std::string::npos) << e.path();
    std::string err = TempDir::read(d.file("err"));
    for (const std::string& f : {a, b, big}) EXPECT_NE(err.find("saved " + f + " in " + f + ".save"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowClosed, testing::Values(Close::KillPane, Close::TwoHangups),
                         [](const testing::TestParamInfo<Close>& p) {
                             return p.param == Close::KillPane ? "KillPane" : "TwoHangups";
                         });

}  // namespace
}  // namespace qe::test
