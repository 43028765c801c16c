// The terminal driver's byte output, on descriptions made for each test.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/editor.h"
#include "support/pty.h"
#include "support/test_terminal.h"

namespace qe::test {
namespace {

constexpr const char* MOVE_ONLY = ":cm=\\E[%i%d;%dH:up=\\E[A:";

// An editor whose terminal output is collected, set up on one description:
// "qett|" + MOVE_ONLY + caps.
class Scripted {
public:
    explicit Scripted(const std::string& caps, int rows = 24, int cols = 80, const std::string& name = "qett") {
        use_terminal_descriptions(env, name.c_str(), name + "|terminal test" + MOVE_ONLY + caps + "\n", "terminal-");
        ed.term.scripted = true;
        ed.term.scripted_rows = rows;
        ed.term.scripted_cols = cols;
        term_open(ed.term);
        term_setup(ed.term);
        opening = taken();
    }

    // What was sent since the last call.
    std::string taken() {
        ttflush(ed.term);
        std::string s = ed.term.captured;
        ed.term.captured.clear();
        return s;
    }

    ScopedEnv env;
    Editor ed;
    std::string opening;  // what term_setup sent
};

TEST(Terminal, MoveSendsNothingWhereTheCursorIs) {
    Scripted t("ce=\\E[K:");
    term_move(t.ed.term, 3, 4);
    EXPECT_EQ(t.taken(), "\x1b[4;5H");
    term_move(t.ed.term, 3, 4);
    EXPECT_EQ(t.taken(), "");
    term_erase_line(t.ed.term);  // ce keeps the position known
    term_move(t.ed.term, 3, 4);
    EXPECT_EQ(t.taken(), "\x1b[K");
}

TEST(Terminal, EraseWithoutCeWritesBlanksAndForgetsThePosition) {
    Scripted t("co#80:li#24:");
    term_erase_line(t.ed.term);  // position unknown: nothing can be written
    EXPECT_EQ(t.taken(), "");
    term_move(t.ed.term, 5, 70);
    t.taken();
    term_erase_line(t.ed.term);
    EXPECT_EQ(t.taken(), std::string(10, ' '));
    term_move(t.ed.term, 5, 70);  // sent again, even to the same place
    EXPECT_EQ(t.taken(), "\x1b[6;71H");
    EXPECT_EQ(t.ed.term.erase_cost, 80);
}

TEST(Terminal, InsertOrDeleteAtTheBottomRowOnlyErasesIt) {
    Scripted t("ce=\\E[K:");  // no way to insert or delete rows at all
    ttinsl(t.ed.term, 5, 5, 1);
    EXPECT_EQ(t.taken(), "\x1b[6;1H\x1b[K");
    ttdell(t.ed.term, 7, 7, 3);
    EXPECT_EQ(t.taken(), "\x1b[8;1H\x1b[K");
}

struct ErasePage {
    const char* caps;
    int rows;
    const char* sent;        // after the move to (2, 3)
    const char* move_again;  // a move to (2, 3) after the erase
};

class ErasePageFallback : public ::testing::TestWithParam<ErasePage> {};

TEST_P(ErasePageFallback, ErasesEveryRowBelow) {
    Scripted t(GetParam().caps, GetParam().rows);
    term_move(t.ed.term, 2, 3);
    t.taken();
    term_erase_page(t.ed.term);
    EXPECT_EQ(t.taken(), GetParam().sent);
    term_move(t.ed.term, 2, 3);
    EXPECT_EQ(t.taken(), GetParam().move_again);
}

// Rows 3 and 4 of five, by moving to each, or by deleting them, and then the
// position is forgotten; a description without li, or with too few, still
// clears the whole screen.
INSTANTIATE_TEST_SUITE_P(
    Terminal, ErasePageFallback,
    ::testing::Values(ErasePage{"li#5:ce=\\E[K:", 5, "\x1b[K\x1b[4;1H\x1b[K\x1b[5;1H\x1b[K", "\x1b[3;4H"},
                      ErasePage{"li#5:ce=\\E[K:AL=\\E[%dL:DL=\\E[%dM:", 5, "\x1b[K\x1b[4;1H\x1b[2M\x1b[2L", "\x1b[3;4H"},
                      ErasePage{"ce=\\E[K:", 5, "\x1b[K\x1b[4;1H\x1b[K\x1b[5;1H\x1b[K", "\x1b[3;4H"},
                      ErasePage{"li#3:ce=\\E[K:", 5, "\x1b[K\x1b[4;1H\x1b[K\x1b[5;1H\x1b[K", "\x1b[3;4H"},
                      ErasePage{"li#5:cd=\\E[J:", 5, "\x1b[J", ""}));

struct ForwardScroll {
    const char* caps;
    const char* sent;
};

class ScrollFallback : public ::testing::TestWithParam<ForwardScroll> {};

TEST_P(ScrollFallback, DeletionScrollsTheRegionWithIt) {
    Scripted t(std::string("li#24:cs=\\E[%i%d;%dr:") + GetParam().caps);
    ttdell(t.ed.term, 2, 10, 2);
    std::string sf = GetParam().sent;
    EXPECT_EQ(t.taken(), "\x1b[3;11r\x1b[11;1H" + sf + sf + "\x1b[1;24r");
}

INSTANTIATE_TEST_SUITE_P(Terminal, ScrollFallback,
                         ::testing::Values(ForwardScroll{"sf=\\EX:do=\\EY:nl=\\EZ:", "\x1bX"},
                                           ForwardScroll{"sf=:do=\\EY:nl=\\EZ:", "\x1bY"},
                                           ForwardScroll{"do=\\EY:nl=\\EZ:", "\x1bY"},
                                           ForwardScroll{"do=:nl=\\EZ:", "\x1bZ"},
                                           ForwardScroll{"", "\n"}));

TEST(Terminal, RegionWithoutReverseScrollInsertsWithAL) {
    Scripted t("li#24:cs=\\E[%i%d;%dr:AL=\\E[%dL:DL=\\E[%dM:", 30, 80);
    ttinsl(t.ed.term, 2, 10, 3);  // delete at the bottom, insert at the row
    EXPECT_EQ(t.taken(), "\x1b[9;1H\x1b[3M\x1b[3;1H\x1b[3L");
    ttdell(t.ed.term, 2, 10, 1);  // the region, reset to the larger of li and the rows
    EXPECT_EQ(t.taken(), "\x1b[3;11r\x1b[11;1H\n\x1b[1;30r");
    term_set_region(t.ed.term, 4, 8);
    term_set_region(t.ed.term, 4, 8);
    EXPECT_EQ(t.taken(), "\x1b[5;9r");
}

// The display never asks for these; asked anyway, nothing is sent and the
// whole screen is repainted at the next update.
TEST(Terminal, InsertionWithoutAnyWayToInsertAsksForAFullRedraw) {
    Scripted t("cs=\\E[%i%d;%dr:");
    t.ed.display.full_redraw = false;
    ttinsl(t.ed.term, 2, 10, 1);
    EXPECT_EQ(t.taken(), "");
    EXPECT_TRUE(t.ed.display.full_redraw);
    Scripted u("");
    u.ed.display.full_redraw = false;
    ttdell(u.ed.term, 2, 10, 1);
    EXPECT_EQ(u.taken(), "");
    EXPECT_TRUE(u.ed.display.full_redraw);
}

// The one place where the changed buffers are saved before a fatal exit;
// a failure inside that save does not run it again.
TEST(TerminalDeathTest, PanicRunsTheEmergencySaveOnce) {
    TermState t;
    t.emergency_save = [&t] {
        std::fputs("saving\n", stderr);
        panic(t, "inside the save");
    };
    EXPECT_DEATH(panic(t, "ttflush write failed"), "^saving\npanic: inside the save\n$");
}

// A terminal that can no longer be written says so to the lost hook, which
// ends the process; without one the terminal ends it itself, status 1.
TEST(TerminalDeathTest, AFailedWriteIsReportedToTheLostHook) {
    TermState t;
    t.out_fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(t.out_fd, 0);
    term_put(t, 'x');
    EXPECT_EXIT(ttflush(t), ::testing::ExitedWithCode(1), "^$");
    t.lost = [](const char* why) {
        std::fprintf(stderr, "lost: %s\n", why);
        std::exit(3);
    };
    EXPECT_EXIT(ttflush(t), ::testing::ExitedWithCode(3), "^lost: Cannot write to the terminal\n$");
    close(t.out_fd);
}

struct Costs {
    const char* terminal;
    int insert;
    int remove;
    bool insdel;
};

class Cost : public ::testing::TestWithParam<Costs> {};

TEST_P(Cost, FollowsTheCapabilities) {
    ScopedEnv env;
    use_test_terminal(env, GetParam().terminal);
    Editor ed;
    ed.term.scripted = true;
    term_open(ed.term);
    term_setup(ed.term);
    EXPECT_EQ(ed.term.insert_cost, GetParam().insert);
    EXPECT_EQ(ed.term.delete_cost, GetParam().remove);
    EXPECT_EQ(ed.term.insdel, GetParam().insdel);
    EXPECT_EQ(ed.term.erase_cost, 3);
}

// cs is 10 bytes as written, sr 2, sf 1, AL and DL 5.
INSTANTIATE_TEST_SUITE_P(Terminal, Cost,
                         ::testing::Values(Costs{"qetest", 22, 21, true}, Costs{"qetest-noinsdel", 22, 21, false},
                                           Costs{"qetest-nocs", 5, 5, true}),
                         [](const ::testing::TestParamInfo<Costs>& info) { return terminal_test_name(info.param.terminal); });

TEST(Terminal, NoRowInsertionCostsMoreThanAnyRedraw) {
    Scripted t("ce=\\E[K:");
    // More than repainting every cell of the largest screen.
    EXPECT_GT(t.ed.term.insert_cost, MAX_ROWS * MAX_COLS);
    EXPECT_GT(t.ed.term.delete_cost, MAX_ROWS * MAX_COLS);
    EXPECT_FALSE(t.ed.term.insdel);
}

TEST(Terminal, The513thQueuedByteFlushesTheFirst512) {
    Scripted t("");
    for (int i = 0; i < 512; ++i) term_put(t.ed.term, 'a' + i % 26);
    EXPECT_EQ(t.ed.term.captured, "");
    term_put(t.ed.term, 'Z');
    EXPECT_EQ(t.ed.term.captured.size(), 512u);
    EXPECT_EQ(t.ed.term.captured.back(), 'a' + 511 % 26);
    EXPECT_EQ(t.ed.term.out_count, 1);
}

struct Size {
    const char* caps;
    int reported_rows;
    int reported_cols;
    int rows;
    int cols;
};

class TermSize : public ::testing::TestWithParam<Size> {};

TEST_P(TermSize, ComesFromThePlatformOrTheDescription) {
    const Size& s = GetParam();
    Scripted t(s.caps, s.reported_rows, s.reported_cols);
    EXPECT_EQ(t.ed.term.rows, s.rows);
    EXPECT_EQ(t.ed.term.cols, s.cols);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TermSize,
                         ::testing::Values(Size{"", 0, 0, 24, 80}, Size{"li#30:co#100:", 0, 0, 30, 100},
                                           Size{"li#30:co#100:", 40, 0, 30, 100}, Size{"li#0:co#100:", 0, 0, 24, 80},
                                           Size{"", 200, 300, 200, 300}, Size{"", 1000, 1000, 1000, 1000},
                                           Size{"", 5000, 65535, 1000, 1000}, Size{"li#30:co#100:", 20, 50, 20, 50}));

// Keys still held by the terminal (not yet read) are not asked for.
TEST(Terminal, TypeaheadCountsPushedBackNotUnreadKeys) {
    Scripted t("");
    t.ed.term.script.push_back('x');  // waiting in the driver, not read
    EXPECT_FALSE(term_typeahead(t.ed.term));
    term_unget(t.ed.term, 'a');
    term_unget(t.ed.term, 'b');
    EXPECT_TRUE(term_typeahead(t.ed.term));
    EXPECT_EQ(term_get(t.ed.term), 'b');
    EXPECT_EQ(term_get(t.ed.term), 'a');
    EXPECT_FALSE(term_typeahead(t.ed.term));
    EXPECT_EQ(term_get(t.ed.term), 'x');
}

// Each opening of the terminal (start-up, the return from a subshell) enters
// the alternate screen, the keypad keys and bracketed paste; each closing
// leaves them, once.
TEST(TerminalScreen, OpenedAndClosedWithTheKeypadAndPaste) {
    struct Case {
        const char* name;
        const char* caps;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {"qett", "ti=\\E[?1049h:te=\\E[?1049l:ks=\\E=:ke=\\E>:", "\x1b[?1049h\x1b=", "\x1b>\x1b[?1049l"},
        {"xterm-qe", "ti=\\E[?1049h:te=\\E[?1049l:", "\x1b[?1049h\x1b[?2004h", "\x1b[?2004l\x1b[?1049l"},
        {"qett", "BE=\\E[?9h:BD=\\E[?9l:ks=\\E=:ke=\\E>:", "\x1b=\x1b[?9h", "\x1b[?9l\x1b>"},
        {"qett", "ti=:te=:", "", ""},  // as without them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.caps);
        Scripted t(c.caps, 24, 80, c.name);
        EXPECT_EQ(t.opening, c.on);
        term_close(t.ed.term);
        EXPECT_EQ(t.taken(), c.off);
        term_resume(t.ed.term);
        EXPECT_EQ(t.taken(), c.on);
        term_finish(t.ed.term);
        term_close(t.ed.term);
        EXPECT_EQ(t.taken(), c.off);
    }
}

// The keys of the description are read; one that is no escape sequence
// stays the key it is.
TEST(TerminalScreen, KeysOfTheDescription) {
    Scripted t("ku=\\EA:kd=\\E[xB:kl=^H:kh=\\E[11~:@7=\\E[12~:");
    for (char c : std::string("\x1b" "A\x1b[xB\b\x1b[11~\x1b[12~\x1b[A"))
        t.ed.term.script.push_back(static_cast<unsigned char>(c));
    for (int key : {int(KEY_UP), int(KEY_DOWN), 8, int(KEY_HOME), int(KEY_END), int(KEY_UP)}) EXPECT_EQ(term_get(t.ed.term), key);
}

TEST(Terminal, WaitingForAKeyEndsWhenOneIsTypedAndLeavesItToRead) {
    Pty pty(24, 80);
    pty.make_slave_raw();
    Editor ed;
    ed.term.in_fd = ed.term.out_fd = pty.slave_fd();
    EXPECT_FALSE(term_wait_key(ed.term, 20));  // nothing typed: the wait runs out
    pty.write_master("y");
    EXPECT_TRUE(term_wait_key(ed.term, 10000));
    EXPECT_EQ(term_get(ed.term), 'y');
    term_unget(ed.term, 'z');
    EXPECT_TRUE(term_wait_key(ed.term, 10000));
    EXPECT_EQ(term_get(ed.term), 'z');
}

TEST(Terminal, AScriptedSessionNeverWaits) {
    Scripted t("");
    int waits = 0;
    t.ed.term.script_wait = [&] { ++waits; };
    EXPECT_FALSE(term_wait_key(t.ed.term, 1000000));
    EXPECT_EQ(waits, 1);
    t.ed.term.script.push_back('x');
    EXPECT_TRUE(term_wait_key(t.ed.term, 1000000));
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(term_get(t.ed.term), 'x');
}

}  // namespace
}  // namespace qe::test
