/*
 * Checks the terminal emulator against hand-written screens, and the pseudo-terminal helper
 * against real reads and writes. Most emulator tests are tables run through check(), which gives
 * each case a fresh VtScreen, so no case depends on another. Standout, unknown sequences and split
 * input have their own loops because they compare other state. The Pty tests use both ends of a
 * terminal and bound the time that reads may take.
 */
#include "support/vt_screen.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/pty.h"

namespace qe::test {
namespace {

// The size is tied to the data: LABELS addresses six rows, and full_rows() writes ten digits to
// fill a row exactly.
constexpr int ROWS = 6;
constexpr int COLS = 10;

// Rows 0..5 show "A".."F".
const std::string LABELS =
    "\033[1;1HA\033[2;1HB\033[3;1HC\033[4;1HD\033[5;1HE\033[6;1HF";

// Every row full: "0123456789".
std::string full_rows() {
    // Ten digits leave a wrap pending on each row, but the next cursor address cancels it, so
    // nothing scrolls. After the last row the cursor is at (5, 9) with a wrap still pending.
    std::string out;
    for (int r = 1; r <= ROWS; ++r)
        out += "\033[" + std::to_string(r) + ";1H0123456789";
    return out;
}

// One table entry. The expected cursor is 0-based, while the escape sequences in the input are
// 1-based.
struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> rows;  // row_trimmed() of every row
    int cursor_row;
    int cursor_col;
};

// Feeds setup then each case's input to a fresh screen and checks every
// row, the cursor, and that every sequence was understood.
void check(const std::string& setup, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VtScreen s(ROWS, COLS);
        // The setup goes through the parser as well, so its cursor position and pending wrap carry
        // over into the case's input.
        s.feed(setup);
        s.feed(c.input);
        std::vector<std::string> rows;
        for (int r = 0; r < ROWS; ++r) rows.push_back(s.row_trimmed(r));
        EXPECT_EQ(rows, c.rows) << s.dump();
        EXPECT_EQ(std::pair(s.cursor_row(), s.cursor_col()),
                  std::pair(c.cursor_row, c.cursor_col))
            << s.dump();
        // An input with a sequence the emulator does not know fails here even if the screen looks
        // right, so such inputs belong in UnknownSequencesAreRecordedAndSkipped.
        EXPECT_EQ(s.unknown(), std::vector<std::string>{}) << s.dump();
    }
}

TEST(VtScreen, CursorMotionAndPlainControls) {
    // Many cases print an X after the motion, which shows where the cursor really was; the
    // expected column is then one further right. ESC [ 3 ; 5 H puts X at (2, 4) and leaves the
    // cursor at (2, 5).
    check("", {
        {"cm is 1-based", "\033[3;5HX", {"", "", "    X", "", "", ""}, 2, 5},
        {"cm without parameters homes", "\033[4;4H\033[HX",
         {"X", "", "", "", "", ""}, 0, 1},
        {"cm with missing row", "\033[;4HX", {"   X", "", "", "", "", ""}, 0, 4},
        {"cm clamps to the screen", "\033[99;99H", {"", "", "", "", "", ""}, 5, 9},
        {"up", "\033[4;3H\033[AX", {"", "", "  X", "", "", ""}, 2, 3},
        {"up at the top stays", "\033[1;3H\033[AX", {"  X", "", "", "", "", ""}, 0, 3},
        {"CR", "ab\rX", {"Xb", "", "", "", "", ""}, 0, 1},
        {"BS", "abc\b\bX", {"aXc", "", "", "", "", ""}, 0, 2},
        {"BS stops at column 0", "\b\bX", {"X", "", "", "", "", ""}, 0, 1},
        {"LF keeps the column", "ab\ncd", {"ab", "  cd", "", "", "", ""}, 1, 4},
        {"BEL prints nothing", "a\a\ab", {"ab", "", "", "", "", ""}, 0, 2},
    });
}

TEST(VtScreen, Erase) {
    const std::string full = "0123456789";
    // Starting from full rows makes every wrongly erased or spared cell visible. ESC [ 2 ; 4 H is
    // row 1, column 3, so erasing from there keeps "012", and the cursor does not move.
    check(full_rows(), {
        {"ce", "\033[2;4H\033[K", {full, "012", full, full, full, full}, 1, 3},
        {"ce with 0", "\033[2;4H\033[0K", {full, "012", full, full, full, full}, 1, 3},
        {"ce at column 0", "\033[6;1H\033[K", {full, full, full, full, full, ""}, 5, 0},
        {"cd", "\033[2;4H\033[J", {full, "012", "", "", "", ""}, 1, 3},
        {"cd from home", "\033[H\033[J", {"", "", "", "", "", ""}, 0, 0},
        // The erase cancels the pending wrap, so Y lands in the last column.
        {"ce cancels a pending wrap", "\033[1;10HX\033[KY",
         {"012345678Y", full, full, full, full, full}, 0, 9},
    });
}

TEST(VtScreen, InsertAndDeleteRows) {
    // Setting a region homes the cursor, so the region cases address their row afterwards. The
    // last two cases start in column 1 and expect to stay there, which shows that an ignored
    // insert or delete does not even reset the column.
    check(LABELS, {
        {"al", "\033[2;1H\033[L", {"A", "", "B", "C", "D", "E"}, 1, 0},
        {"al moves to column 0", "\033[2;5H\033[L", {"A", "", "B", "C", "D", "E"}, 1, 0},
        {"AL", "\033[2;1H\033[2L", {"A", "", "", "B", "C", "D"}, 1, 0},
        {"AL past the bottom", "\033[2;1H\033[99L", {"A", "", "", "", "", ""}, 1, 0},
        {"dl", "\033[2;1H\033[M", {"A", "C", "D", "E", "F", ""}, 1, 0},
        {"DL", "\033[2;1H\033[3M", {"A", "E", "F", "", "", ""}, 1, 0},
        {"DL past the bottom", "\033[5;1H\033[9M", {"A", "B", "C", "D", "", ""}, 4, 0},
        // Region rows 2..4 (B, C, D); E and F lie below it.
        {"al at region top", "\033[2;4r\033[2;1H\033[L", {"A", "", "B", "C", "E", "F"}, 1, 0},
        {"al at region bottom", "\033[2;4r\033[4;1H\033[L", {"A", "B", "C", "", "E", "F"}, 3, 0},
        {"AL fills the region", "\033[2;4r\033[3;1H\033[5L", {"A", "B", "", "", "E", "F"}, 2, 0},
        {"dl at region top", "\033[2;4r\033[2;1H\033[M", {"A", "C", "D", "", "E", "F"}, 1, 0},
        {"DL at region bottom", "\033[2;4r\033[4;1H\033[2M", {"A", "B", "C", "", "E", "F"}, 3, 0},
        {"al below the region", "\033[2;4r\033[5;2H\033[L", {"A", "B", "C", "D", "E", "F"}, 4, 1},
        {"dl above the region", "\033[2;4r\033[1;2H\033[M", {"A", "B", "C", "D", "E", "F"}, 0, 1},
    });
}

TEST(VtScreen, ScrollingRegion) {
    // The rejected regions are tested from the last row: the line feed scrolls the whole screen
    // only if the region is still full and the cursor was not homed. Had it been homed, the line
    // feed would just have moved it to row 1.
    check(LABELS, {
        {"cs homes the cursor", "\033[2;4rX", {"X", "B", "C", "D", "E", "F"}, 0, 1},
        {"sf at region bottom", "\033[2;4r\033[4;1H\n", {"A", "C", "D", "", "E", "F"}, 3, 0},
        {"sf twice", "\033[2;4r\033[4;1H\n\n", {"A", "D", "", "", "E", "F"}, 3, 0},
        {"LF inside the region", "\033[2;4r\033[2;1H\n", {"A", "B", "C", "D", "E", "F"}, 2, 0},
        {"LF on the last row below the region", "\033[2;4r\033[6;1H\n",
         {"A", "B", "C", "D", "E", "F"}, 5, 0},
        {"LF on the last row of the screen", "\033[6;1H\n", {"B", "C", "D", "E", "F", ""}, 5, 0},
        {"sr at region top", "\033[2;4r\033[2;1H\033M", {"A", "", "B", "C", "E", "F"}, 1, 0},
        {"sr inside the region", "\033[2;4r\033[3;1H\033M", {"A", "B", "C", "D", "E", "F"}, 1, 0},
        {"sr on row 0 above the region", "\033[2;4r\033[1;1H\033M",
         {"A", "B", "C", "D", "E", "F"}, 0, 0},
        {"cs without parameters resets", "\033[2;4r\033[r\033[6;1H\n",
         {"B", "C", "D", "E", "F", ""}, 5, 0},
        {"cs with top below bottom is ignored", "\033[6;1H\033[4;2r\n",
         {"B", "C", "D", "E", "F", ""}, 5, 0},
        {"cs of one row is ignored", "\033[6;1H\033[3;3r\n",
         {"B", "C", "D", "E", "F", ""}, 5, 0},
        {"up stops at region top", "\033[3;5r\033[5;1H\033[9AX",
         {"A", "B", "X", "D", "E", "F"}, 2, 1},
        {"up above the region", "\033[3;5r\033[2;1H\033[9A", {"A", "B", "C", "D", "E", "F"}, 0, 0},
    });
}

TEST(VtScreen, PendingWrapAtLastColumn) {
    const std::string digits = "0123456789";
    // Each cancelling case prints X to show where the cursor went. After ten digits the cursor is
    // at column 9, so BS moves it to 8 and X replaces the '8'. In the last case the region is rows
    // 0 to 2: the wrap scrolls those three, and the E on row 4 stays.
    check("", {
        {"last column leaves the cursor there", digits, {digits, "", "", "", "", ""}, 0, 9},
        {"next byte wraps", digits + "X", {digits, "X", "", "", "", ""}, 1, 1},
        {"CR cancels", digits + "\rX", {"X123456789", "", "", "", "", ""}, 0, 1},
        {"BS cancels", digits + "\bX", {"01234567X9", "", "", "", "", ""}, 0, 9},
        {"LF cancels", digits + "\nX", {digits, "         X", "", "", "", ""}, 1, 9},
        {"cm cancels", digits + "\033[1;10HX", {"012345678X", "", "", "", "", ""}, 0, 9},
        {"bottom-right cell does not scroll", "\033[6;10HZ",
         {"", "", "", "", "", "         Z"}, 5, 9},
        {"wrap at the screen bottom scrolls", "A\033[6;1H" + digits + "X",
         {"", "", "", "", digits, "X"}, 5, 1},
        {"wrap at region bottom scrolls the region", "\033[5;1HE\033[1;3r\033[3;1H" + digits + "X",
         {"", digits, "X", "", "E", ""}, 2, 1},
    });
}

TEST(VtScreen, StandoutTravelsWithCells) {
    struct StandoutCase {
        const char* name;
        std::string input;
        int row;
        std::string text;
        std::string marks;  // '*' where standout, trailing blanks trimmed
    };
    // In the erase case standout is still on when the row is cleared, so the plain cells come from
    // the erase itself. In the wrap case a and b fill columns 8 and 9, and c lands on row 1 with
    // the attribute still active.
    const std::vector<StandoutCase> cases = {
        {"so and se", "a\033[7mbc\033[mde", 0, "abcde", " **"},
        {"se with 0", "\033[7mab\033[0mc", 0, "abc", "**"},
        {"erased cells are plain", "\033[7mabc\033[1;2H\033[K", 0, "a", "*"},
        {"standout moves with an inserted row", "\033[7mab\033[m\033[1;1H\033[L", 1, "ab", "**"},
        {"standout continues after a wrap", "\033[1;9H\033[7mabc", 1, "c", "*"},
    };
    for (const StandoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        VtScreen s(ROWS, COLS);
        s.feed(c.input);
        std::string marks;
        for (int col = 0; col < COLS; ++col) marks += s.standout(c.row, col) ? '*' : ' ';
        // With no mark found, npos + 1 wraps to 0 and the string becomes empty.
        marks.erase(marks.find_last_not_of(' ') + 1);
        EXPECT_EQ(s.row_trimmed(c.row), c.text) << s.dump();
        EXPECT_EQ(marks, c.marks) << s.dump();
    }
}

TEST(VtScreen, RawBytesBellsAndAlternateScreen) {
    VtScreen s(ROWS, COLS);
    // UTF-8 mode is off by default, so the four high bytes take four cells and six blanks fill the
    // row. The BEL is counted without taking a cell.
    s.feed("\xa4\xa2\xb8\xec\a");
    EXPECT_EQ(s.row_text(0), "\xa4\xa2\xb8\xec      ");
    EXPECT_EQ(s.bells(), 1);

    s.feed("\033[?1049h");
    EXPECT_TRUE(s.alt_screen());
    // The four bytes fed earlier are gone, so entering the alternate screen cleared the row.
    EXPECT_EQ(s.row_trimmed(0), "");
    s.feed("x\033[?1049l");
    EXPECT_FALSE(s.alt_screen());
    EXPECT_EQ(s.unknown(), std::vector<std::string>{});
}

TEST(VtScreen, UnknownSequencesAreRecordedAndSkipped) {
    struct UnknownCase {
        std::string input;
        std::string recorded;
        std::string row0;  // after "x" + input + "ok"
    };
    // The text around each input shows its side effects: "xok" means the cursor did not move. With
    // ESC [ 5 CR the sequence is dropped but CR still acts, so "ok" overwrites the x. In the last
    // case ESC is recorded alone and 0xA4 prints as an ordinary byte.
    const std::vector<UnknownCase> cases = {
        {"\033[?25l", "\\E[?25l", "xok"},
        {"\033[2J", "\\E[2J", "xok"},
        {"\033[1K", "\\E[1K", "xok"},
        {"\033[1m", "\\E[1m", "xok"},
        {"\033[7;1m", "\\E[7;1m", "xok"},
        {"\033[3;5f", "\\E[3;5f", "xok"},
        {"\033[1:2H", "\\E[1:2H", "xok"},
        {"\033[>c", "\\E[>c", "xok"},
        {"\033(B", "\\E(B", "xok"},
        {"\0337", "\\E7", "xok"},
        {"\t", "^I", "xok"},
        {"\x7f", "^?", "xok"},
        // A sequence cut short: recorded, then the interrupting byte acts.
        {"\033[1\033[K", "\\E[1", "xok"},
        {"\033[5\r", "\\E[5", "ok"},
        {"\033\xa4", "\\E", "x\xa4ok"},
    };
    for (const UnknownCase& c : cases) {
        SCOPED_TRACE(c.recorded);
        VtScreen s(ROWS, COLS);
        s.feed("x" + c.input + "ok");
        EXPECT_EQ(s.unknown(), std::vector<std::string>{c.recorded});
        EXPECT_EQ(s.row_trimmed(0), c.row0) << s.dump();
        // The second row must stay blank, which rules out a stray line feed or wrap.
        EXPECT_EQ(s.row_trimmed(1), "") << s.dump();
    }
}

// Output cut anywhere, a sequence included, ends in the same state as
// output fed whole.
TEST(VtScreen, SplitFeedsMatchWholeFeed) {
    // The mix covers region, standout, row insertion and deletion, a wrap in the last cell and a
    // sequence cut short. It also holds sequences that get recorded, so the comparison of
    // unknown() is not between two empty lists.
    const std::string all = "\033[?1049h" + LABELS +
                            "\033[2;5r\033[3;2H\033[7mxy\033[0m\033[2L\033[12M\033M\n"
                            "\033[Kz\033[J\033[r\033[6;10H\xa4\xa2\033(B\033[1\033[K\a"
                            "\033[24;1H\033[A\033[?1049l";
    VtScreen whole(ROWS, COLS);
    whole.feed(all);

    // Both pieces are non-empty at every cut, and each cut gets a new screen, so parser state has
    // to survive exactly one feed() boundary.
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
        SCOPED_TRACE(cut);
        VtScreen split(ROWS, COLS);
        split.feed(all.substr(0, cut));
        split.feed(all.substr(cut));
        ASSERT_EQ(split.dump(), whole.dump());
        ASSERT_EQ(split.unknown(), whole.unknown());
    }
    VtScreen bytewise(ROWS, COLS);
    // The extreme case: every byte arrives alone, so each sequence crosses several boundaries.
    for (char ch : all) bytewise.feed(std::string_view(&ch, 1));
    EXPECT_EQ(bytewise.dump(), whole.dump());
    EXPECT_EQ(bytewise.unknown(), whole.unknown());
}

// Reads n bytes from fd, waiting at most timeout_ms for each chunk.
std::string read_fd(int fd, std::size_t n, int timeout_ms) {
    // The result can be shorter than n after a timeout, error or end of file, and longer when one
    // read brings more than was still needed. Callers compare the whole string, so either shows up
    // as a failure.
    std::string out;
    char buf[512];
    while (out.size() < n) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, timeout_ms) <= 0) break;
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

TEST(Pty, RawBytesPassBothWaysAndSizeFollowsResize) {
    Pty pty(24, 80);
    winsize size{};
    ASSERT_EQ(ioctl(pty.slave_fd(), TIOCGWINSZ, &size), 0);
    EXPECT_EQ(std::pair(int{size.ws_row}, int{size.ws_col}), std::pair(24, 80));

    // A terminal in its usual mode rewrites some bytes, for example LF to CR LF on output, and
    // takes 0x03 as an interrupt on input. Raw mode is needed for the exact comparisons below.
    pty.make_slave_raw();
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
    // All 256 values go in at the slave and are expected unchanged at the master, NUL included,
    // hence the explicit length.
    ASSERT_EQ(write(pty.slave_fd(), every_byte.data(), every_byte.size()),
              static_cast<ssize_t>(every_byte.size()));
    const std::string got = pty.read_until(
        [&](const std::string& s) { return s.size() >= every_byte.size(); }, 5000);
    EXPECT_EQ(got, every_byte);

    pty.write_master("\033[A\r\n\x03");
    // The six bytes are ESC, '[', 'A', CR, LF and 0x03; this is the direction from master to
    // slave.
    EXPECT_EQ(read_fd(pty.slave_fd(), 6, 5000), "\033[A\r\n\x03");

    pty.resize(30, 100);
    // The size is asked for at the slave end, where a program running in the terminal would read
    // it.
    ASSERT_EQ(ioctl(pty.slave_fd(), TIOCGWINSZ, &size), 0);
    EXPECT_EQ(std::pair(int{size.ws_row}, int{size.ws_col}), std::pair(30, 100));
}

// read_available returns after the quiet interval, and both reads end as
// soon as the slave is closed, long before their timeouts.
TEST(Pty, ReadsEndWithoutWaitingForTheTimeout) {
    using Clock = std::chrono::steady_clock;
    Pty pty(24, 80);
    pty.make_slave_raw();

    ASSERT_EQ(write(pty.slave_fd(), "abc", 3), 3);
    auto start = Clock::now();
    // The slave is still open, so only the 50 ms of quiet can end this read early. The 5 second
    // limit lies far from both 50 ms and the 10 second timeout, so a slow machine should not upset
    // the result.
    EXPECT_EQ(pty.read_available(10000, 50), "abc");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

    ASSERT_EQ(write(pty.slave_fd(), "def", 3), 3);
    // Closing after the write checks that the pending "def" is still delivered before the read
    // ends.
    pty.close_slave();
    start = Clock::now();
    // The predicate never holds, so the read can end only through the closed slave or the timeout,
    // and the time check below excludes the timeout.
    EXPECT_EQ(pty.read_until([](const std::string&) { return false; }, 10000), "def");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace qe::test
