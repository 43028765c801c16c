// End to end: work typed into the built program survives kill -9 in its
// journal, and recover-file brings it back.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

// Waits until the editor waits for a key with each journal written and no
// longer growing: it writes them as it begins to wait.
bool journals_written(int pid, const std::vector<std::string>& journals) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int calm = 0;
    std::vector<long> sizes;
    while (std::chrono::steady_clock::now() < until) {
        std::vector<long> now;
        // A journal that does not exist yet counts as size 0, the same as an empty one, and either
        // keeps the wait going.
        for (const std::string& j : journals) now.push_back(TempDir::exists(j) ? static_cast<long>(TempDir::read(j).size()) : 0);
        bool all = std::find(now.begin(), now.end(), 0) == now.end();
        // A poll counts as calm only if every journal has bytes, no size changed since the last
        // poll and the process sleeps; anything else starts the count again. The first poll has no
        // sizes to compare with, so success takes at least four polls, about 60 ms.
        calm = all && now == sizes && state_of(pid) == 'S' ? calm + 1 : 0;
        sizes = now;
        if (calm >= 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Returns once the echo of a finished recovery is on screen, so callers may save right after it. A
// failed ASSERT here leaves only this helper, not the test that called it.
void recover(TmuxSession& s, const std::string& buffer) {
    switch_to(s, buffer);
    s.send_key("M-x");
    s.send_keys("recover-file");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("Recovered")) << s.screen_text();
}

class JournalE2E : public testing::Test {
protected:
    // Must stay declared before the two paths: members are initialized in this order, and both
    // initializers write their file through d.
    TempDir d;
    std::string euc = d.write("euc.txt", "\xa4\xa2\xa4\xa4 one\ntwo\n");
    std::string sjis = d.write("sjis.txt", "\x82\xa0\x82\xa2 three\nfour\n");

    // Types into both buffers (a line break, a deletion and an undo among
    // the keys) and kills the editor once its journals are written.
    void type_and_kill() {
        TmuxSession s({QE_BINARY, "euc.txt", "sjis.txt"}, 24, 80, {}, d.path());
        ASSERT_TRUE(s.wait_for_text("Qe: sjis.txt")) << s.screen_text();
        // The last file named is the one shown, so these keys go to sjis.txt: its first line gains
        // " five" and a new line "six" follows.
        s.send_key("C-e");
        s.send_keys(" five");
        s.send_key("Enter");
        s.send_keys("six");
        switch_to(s, "euc.txt");
        // In euc.txt, "two" loses its t and gets T, "zz" is typed and undone, and "!" makes it
        // "Two!".
        s.send_key("C-n");
        s.send_key("C-d");
        s.send_keys("T");
        s.send_key("C-e");
        s.send_keys("zz");
        s.send_key("C-_");
        s.send_keys("!");
        ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return rows.size() > 1 && rows[1] == "Two!"; }))
            << s.screen_text();
        int editor = child_of(std::stoi(s.tmux({"display-message", "-p", "#{pane_pid}"})));
        ASSERT_GT(editor, 0);
        // Without this wait the kill could come before the last keys reached the journals, and the
        // recovered text would fall short.
        ASSERT_TRUE(journals_written(editor, {d.file(".euc.txt.qe-journal"), d.file(".sjis.txt.qe-journal")}));
        // SIGKILL cannot be caught, so the editor gets no chance to save anything on its way out;
        // only what is already on disk remains.
        ASSERT_EQ(::kill(editor, SIGKILL), 0);
        // The pane's shell reports a child killed by a signal as 128 plus its number, here 137.
        EXPECT_EQ(s.wait_exit(), 128 + SIGKILL) << s.screen_text();
    }
};

TEST_F(JournalE2E, KilledWorkIsRecoveredAndSavedInEachFilesCode) {
    QE_SKIP_WITHOUT_TMUX();
    type_and_kill();
    // A fatal failure inside type_and_kill only returns from it, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(TempDir::read(euc), "\xa4\xa2\xa4\xa4 one\ntwo\n");  // nothing saved yet

    TmuxSession s({QE_BINARY, "euc.txt", "sjis.txt"}, 24, 80, {}, d.path());
    ASSERT_TRUE(s.wait_for_text("journal of unsaved changes")) << s.screen_text();
    recover(s, "sjis.txt");
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote")) << s.screen_text();
    recover(s, "euc.txt");
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote")) << s.screen_text();
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();

    // Both results keep the bytes of their own code around the recovered edits, so recovery and
    // saving did not mix the two files' codes.
    EXPECT_EQ(TempDir::read(sjis), "\x82\xa0\x82\xa2 three five\nsix\nfour\n");
    EXPECT_EQ(TempDir::read(euc), "\xa4\xa2\xa4\xa4 one\nTwo!\n");
    // After the saves and a normal exit no journal may remain, or the next visit would offer
    // changes that are already in the file.
    EXPECT_FALSE(TempDir::exists(d.file(".euc.txt.qe-journal")));
    EXPECT_FALSE(TempDir::exists(d.file(".sjis.txt.qe-journal")));
}

TEST_F(JournalE2E, AJournalThatNoLongerFitsItsFileIsRefusedAndKept) {
    QE_SKIP_WITHOUT_TMUX();
    type_and_kill();
    ASSERT_FALSE(HasFatalFailure());
    // Replaces the text the journal's changes were made against, while the journal itself stays as
    // the killed editor left it.
    d.write("euc.txt", "changed on disk\n");
    std::string journal = TempDir::read(d.file(".euc.txt.qe-journal"));

    TmuxSession s({QE_BINARY, "euc.txt"}, 24, 80, {}, d.path());
    ASSERT_TRUE(s.wait_for_text("journal of unsaved changes")) << s.screen_text();
    s.send_key("M-x");
    s.send_keys("recover-file");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("does not fit the file")) << s.screen_text();
    // The refusal must leave the buffer with the text from disk, with none of the journal's
    // changes applied.
    ASSERT_TRUE(s.wait_for_rows({"changed on disk", ""})) << s.screen_text();
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
    // Compared after the exit, so neither the refused recovery nor quitting may remove or rewrite
    // the journal.
    EXPECT_EQ(TempDir::read(d.file(".euc.txt.qe-journal")), journal);
}

}  // namespace
}  // namespace qe::test
