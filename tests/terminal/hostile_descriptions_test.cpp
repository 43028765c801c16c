// Terminal descriptions that once wrote outside the capability area, hung,
// overflowed or aborted the editor: each now runs the editor correctly or is
// refused cleanly. The same descriptions seed the reader's fuzz corpus
// (tests/fuzz/corpus/termcap).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "core/editor.h"
#include "support/screen_harness.h"
#include "support/test_terminal.h"
#include "terminal/termcap.h"
#include "terminal/termcap_internal.h"

namespace qe::test {
namespace {

// An editor set up on the description "x|" + caps, with the window size the
// platform reports.
struct Configured {
    explicit Configured(const std::string& caps, int rows = 24, int cols = 80) {
        use_terminal_descriptions(env, "x", "x|hostile:" + caps + "\n", "hostile-");
        ed.term.scripted = true;
        ed.term.scripted_rows = rows;
        ed.term.scripted_cols = cols;
        term_open(ed.term);
        term_setup(ed.term);
    }
    ScopedEnv env;
    Editor ed;
};

void set_up_only(const std::string& caps, int rows = 24, int cols = 80) { Configured s(caps, rows, cols); }

TEST(HostileDescriptions, ACapabilityIsFoundOnlyAtTheStartOfAField) {
    TermcapState tc;
    char entry[TERMCAP_ENTRY_SIZE];
    const std::string text = "x|t:up=A:cd=\\:cm=" + std::string(520, 'P') + ":ce=^:cs=B:\n";
    ASSERT_EQ(termcap_entry_from(tc, entry, "x", termcap_open_text, text.c_str()), 1);
    char area[TERMCAP_ENTRY_SIZE];
    char* next = area;
    const char* end = area + sizeof area;
    EXPECT_EQ(termcap_string(tc, "cm", &next, end), nullptr);  // inside cd's value
    EXPECT_EQ(termcap_string(tc, "cs", &next, end), nullptr);  // after ^: inside ce's value
    const char* cd = termcap_string(tc, "cd", &next, end);
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(std::string(cd), ":cm=" + std::string(520, 'P'));
    EXPECT_STREQ(termcap_string(tc, "ce", &next, end), "\x1a" "cs=B");
}

TEST(HostileDescriptions, DecodedStringsStopAtTheAreaEnd) {
    TermcapState tc;
    char entry[TERMCAP_ENTRY_SIZE];
    const char* text = "x|t:aa=0123456789:bb=\\E\\E\\E:cc=z:\n";
    ASSERT_EQ(termcap_entry_from(tc, entry, "x", termcap_open_text, text), 1);
    char area[16];
    std::memset(area, '#', sizeof area);
    char* next = area;
    const char* end = area + 14;  // the last two bytes are a guard
    EXPECT_STREQ(termcap_string(tc, "aa", &next, end), "0123456789");
    EXPECT_EQ(termcap_string(tc, "bb", &next, end), nullptr);  // 4 bytes do not fit in 3
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(termcap_string(tc, "cc", &next, end), nullptr);  // nor anything after
    EXPECT_EQ(area[14], '#');
    EXPECT_EQ(area[15], '#');
}

TEST(HostileDescriptions, OverlappingValuesAreRefusedWithoutCursorMotion) {
    EXPECT_EXIT(set_up_only("up=A:cd=\\:cm=" + std::string(520, 'P') + ":"), ::testing::ExitedWithCode(1), "");
}

TEST(HostileDescriptions, HugeSizesAreHeldToTheScreenLimits) {
    Configured s("cm=%d:up=A:li#99999999:co#99999999999:", 0, 0);
    EXPECT_EQ(s.ed.term.rows, MAX_ROWS);
    EXPECT_EQ(s.ed.term.cols, MAX_COLS);
    EXPECT_EQ(s.ed.term.li, MAX_ROWS);
    // The page erase walks the screen's rows, not the description's.
    term_move(s.ed.term, 0, 0);
    term_erase_page(s.ed.term);
    ttflush(s.ed.term);
    EXPECT_LT(s.ed.term.captured.size(), static_cast<std::size_t>(MAX_ROWS * (MAX_COLS + 8)));
}

TEST(HostileDescriptions, NumbersAndMotionArithmeticSaturate) {
    TermcapState tc;
    char entry[TERMCAP_ENTRY_SIZE];
    const char* text = "x|t:co#99999999999:li#-99999999999:\n";
    ASSERT_EQ(termcap_entry_from(tc, entry, "x", termcap_open_text, text), 1);
    EXPECT_EQ(termcap_number(tc, "co"), INT_MAX);
    EXPECT_LT(termcap_number(tc, "li"), INT_MIN + 10);
    std::string cm;
    for (int i = 0; i < 50; ++i) cm += "%B";
    EXPECT_STREQ(termcap_goto(tc, (cm + "%d").c_str(), 0, 99), "2147483647");
    EXPECT_STREQ(termcap_goto(tc, "%i%i%>\xff\xff%+\xff", 0, INT_MAX), "\xff");
    EXPECT_STREQ(termcap_goto(tc, "%D%d", 0, INT_MAX), "2147483617");
}

TEST(HostileDescriptions, AScreenTooSmallToDrawIsRefusedAtStart) {
    EXPECT_EXIT(set_up_only("cm=%d:up=A:co#1:li#24:", 0, 0), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(set_up_only("cm=%d:up=A:", 2, 80), ::testing::ExitedWithCode(1), "");
}

// A window that shrinks to one column while editing is drawn as three.
TEST(HostileDescriptions, AOneColumnWindowIsDrawnAtTheSmallestWidth) {
    ScreenHarness h("qetest", 10, 30);
    h.set_text(std::string(40, 'a') + "\xC6\xFC" "\tb\x01" "c\n" + std::string(10, 'd'));
    h.update();
    h.pty().resize(10, 1);
    redraw_display(h.ed(), arg::QUIET, 0);
    EXPECT_EQ(h.ed().term.cols, MIN_COLS);
    // Two cells of text and the continuation mark on each row.
    for (int r = 0; r < 7; ++r) EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.ed().display.virt[r].text.data()), 3), "aa\\");
}

// Only dl (or only al), no cs: scrolling repaints rows in place.
class HalfInsdel : public ::testing::TestWithParam<const char*> {};

TEST_P(HalfInsdel, ScrollsByRepaintingRows) {
    std::string termcap = std::string("x|half insdel:cm=\\E[%i%d;%dH:up=\\E[A:ce=\\E[K:so=\\E[7m:se=\\E[m:") + GetParam() + ":\n";
    ScreenHarness h("x", 12, 40, termcap.c_str());
    EXPECT_EQ(h.ed().term.insert_cost, NO_CAP_COST);
    EXPECT_EQ(h.ed().term.delete_cost, NO_CAP_COST);
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\n";
    h.set_text(text);
    h.update();
    h.command("\x0b");
    h.command("\x0b");
    EXPECT_TRUE(h.shows_virtual_screen());
    EXPECT_EQ(h.row(0), "line 2");
    for (int i = 0; i < 3; ++i) h.command("\x0f");
    EXPECT_TRUE(h.shows_virtual_screen());
    EXPECT_EQ(h.row(3), "line 2");
    h.command("\x16");
    EXPECT_TRUE(h.shows_virtual_screen());
}

INSTANTIATE_TEST_SUITE_P(Terminals, HalfInsdel, ::testing::Values("dl=\\E[M", "al=\\E[L", "DL=\\E[%dM", "AL=\\E[%dL"));

}  // namespace
}  // namespace qe::test
