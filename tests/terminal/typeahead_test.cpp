// Keys that arrive together: the terminal reads what is waiting in one go,
// the display update waits until those keys are handled, and every reader
// of keys takes them from the same buffer.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "japanese/kanji.h"
#include "support/editor_fixture.h"
#include "support/screen_harness.h"

namespace qe::test {
namespace {

// Bytes typed on the keyboard and not yet read by the editor.
int unread_bytes(ScreenHarness& h) {
    int n = 0;
    if (ioctl(h.pty().slave_fd(), FIONREAD, &n) != 0) return -1;
    return n;
}

// Waits until the terminal holds exactly n unread bytes.
bool wait_unread(ScreenHarness& h, int n) {
    for (int i = 0; i < 5000; ++i) {
        if (unread_bytes(h) == n) return true;
        poll(nullptr, 0, 1);
    }
    return false;
}

// Types all keys at once, then runs `commands` steps of the command loop
// without a display update of its own.
void burst(ScreenHarness& h, const std::string& keys, int commands) {
    h.pty().write_master(keys);
    ASSERT_TRUE(wait_unread(h, static_cast<int>(keys.size())));
    for (int i = 0; i < commands; ++i) command_loop_step(h.ed());
}

TEST(Typeahead, ABurstOfKeysIsDrawnOnceAfterItsLastKey) {
    ScreenHarness h("qetest", 12, 40);
    burst(h, "abc", 2);
    EXPECT_TRUE(term_typeahead(h.ed().term));  // "c" is read and waiting
    h.collect();
    EXPECT_EQ(h.sent(), "");  // nothing drawn while keys wait
    command_loop_step(h.ed());
    EXPECT_FALSE(term_typeahead(h.ed().term));
    h.update();
    EXPECT_EQ(h.row(0), "abc");
    EXPECT_TRUE(h.shows_virtual_screen());
}

// An ESC that ends a burst may be the start of a function key whose rest
// is waited for: the screen is brought up to date before that wait.
TEST(Typeahead, ALoneEscapeAtTheEndOfABurstDoesNotHoldTheDisplay) {
    ScreenHarness h("qetest", 12, 40);
    burst(h, "ab\x1b", 1);
    EXPECT_TRUE(term_typeahead(h.ed().term));
    command_loop_step(h.ed());
    EXPECT_FALSE(term_typeahead(h.ed().term));
    h.update();
    EXPECT_EQ(h.row(0), "ab");
}

// A quoted insert and a function key split by nothing but their order in
// the burst: each takes its own bytes from the buffer.
TEST(Typeahead, ReadersOfTheNextKeyTakeItFromTheBuffer) {
    ScreenHarness h("qetest", 12, 40);
    burst(h, std::string("x\x11\x07y\x1b[Dz"), 5);
    EXPECT_EQ(buffer_text(h.ed().cb()), "x\x07zy");
    h.update();
    EXPECT_TRUE(h.shows_virtual_screen());
}

// The JIS keyboard's shifts arriving a byte at a time, each read on its own.
TEST(Typeahead, JisShiftsArrivingInPieces) {
    ScreenHarness h("qetest", 12, 40);
    h.ed().kanji.input_code = KANJI_JIS;
    const std::vector<std::string> pieces = {"\x1b", "$", "B", "0", "!", "\x1b", "(", "B", "x"};
    std::thread typist([&] {
        for (const std::string& p : pieces) {
            if (!wait_unread(h, 0)) return;
            h.pty().write_master(p);
        }
    });
    for (int i = 0; i < 3; ++i) command_loop_step(h.ed());
    typist.join();
    EXPECT_EQ(buffer_text(h.ed().cb()), "\xb0\xa1x");
    EXPECT_EQ(h.ed().kanji.input.shift, 0);
}

// A window-size change that comes while keys wait is acted on before the
// next key is waited for, and the screen is then drawn at the new size.
TEST(Typeahead, WindowSizeChangeWhileKeysWait) {
    ScreenHarness h("qetest", 24, 80);
    burst(h, "ab", 1);
    ASSERT_TRUE(term_typeahead(h.ed().term));
    h.pty().resize(20, 80);
    std::raise(SIGWINCH);
    command_loop_step(h.ed());
    h.command("c");
    EXPECT_EQ(h.ed().term.rows, 20);
    EXPECT_EQ(h.row(0), "abc");
    EXPECT_EQ(h.row(18).substr(0, 5), "--**-");
    EXPECT_TRUE(h.shows_virtual_screen());
}

}  // namespace
}  // namespace qe::test
