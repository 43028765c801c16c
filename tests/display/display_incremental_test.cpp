// Random commands typed on buffers of long wrapped lines: after every
// command, the screen that the incremental update left on the terminal is
// the screen that a full redraw draws.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/screen_harness.h"
#include "support/test_terminal.h"

namespace qe::test {
namespace {

const std::string KANJI = "\xC6\xFC\xCB\xDC";  // two 2-byte characters

struct Keys {
    const char* keys;
    int commands;
};

// Motion, scrolling with and without counts, typing, killing and yanking,
// and window splits.
const Keys kCommands[] = {
    {"\x06", 1}, {"\x02", 1}, {"\x0e", 1}, {"\x10", 1}, {"\x01", 1}, {"\x05", 1},
    {"\x16", 1}, {"\x1bv", 1}, {"\x15" "1\x16", 1}, {"\x15" "2\x16", 1}, {"\x15" "1\x1bv", 1},
    {"\x15-1\x16", 1}, {"\x1b<", 1}, {"\x1b>", 1}, {"\x1b" "f", 1}, {"\x1b" "b", 1},
    {"x", 1}, {"yz", 2}, {"\xC6\xFC", 2}, {"\t", 1}, {"\r", 1}, {"\x7f", 1}, {"\x04", 1},
    {"\x0b", 1}, {"\x15" "2\x0b", 1}, {"\x19", 1}, {"\x0f", 1},
    {"\x18" "2", 1}, {"\x18o", 1}, {"\x18" "1", 1}, {"\x18^", 1},
};

std::string long_lines(std::mt19937& rng, int cols) {
    std::string text;
    for (int line = 0; line < 8; ++line) {
        int n = static_cast<int>(rng() % static_cast<unsigned>(cols * 4));
        for (int i = 0; i < n; ++i) {
            unsigned kind = rng() % 6;
            text += kind == 0 ? KANJI.substr(0, 2) : kind == 1 ? std::string(" ") : std::string(1, static_cast<char>('a' + i % 26));
        }
        text += '\n';
    }
    return text + "last";
}

std::vector<std::string> text_rows(ScreenHarness& h) {
    std::vector<std::string> rows;
    for (int r = 0; r < h.screen().rows() - 1; ++r) rows.push_back(h.row(r));
    return rows;
}

// `steps` random commands on a rows x cols screen, each followed by the
// comparison with a full redraw.
void compare_with_full_redraws(const char* terminal, unsigned seed, int rows, int cols, int steps) {
    std::mt19937 rng(seed);
    ScreenHarness h(terminal, rows, cols);
    h.set_text(long_lines(rng, cols));
    h.update();
    std::string done;
    for (int step = 0; step < steps; ++step) {
        const Keys& k = kCommands[rng() % (sizeof kCommands / sizeof kCommands[0])];
        h.command(k.keys, k.commands);
        done += std::string(k.keys) + " ";
        std::vector<std::string> incremental = text_rows(h);
        auto cursor = std::make_pair(h.screen().cursor_row(), h.screen().cursor_col());
        h.ed().display.full_redraw = true;
        h.update();
        ASSERT_EQ(incremental, text_rows(h)) << "seed " << seed << " step " << step << " after " << done;
        ASSERT_EQ(cursor, std::make_pair(h.screen().cursor_row(), h.screen().cursor_col()))
            << "seed " << seed << " step " << step;
    }
}

class IncrementalUpdate : public ::testing::TestWithParam<const char*> {};

TEST_P(IncrementalUpdate, LeavesTheScreenAFullRedrawDraws) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        compare_with_full_redraws(GetParam(), seed, 7 + static_cast<int>(seed % 6), 16 + static_cast<int>(seed * 5 % 30),
                                  200);
        if (HasFatalFailure()) return;
    }
}

TEST_P(IncrementalUpdate, LeavesTheScreenAFullRedrawDrawsOnAWideScreen) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
        compare_with_full_redraws(GetParam(), seed, 80, 250, 80);
        if (HasFatalFailure()) return;
    }
}

// The reproduction: typing at the end of a top line shown from its second row.
TEST(IncrementalUpdateCase, TypingInATopLineShownFromItsSecondRow) {
    ScreenHarness h("qetest", 10, 40);
    h.set_text(std::string(100, 'A') + "\nline2\nline3\nline4");
    h.update();
    h.command("\x15" "1\x16");
    h.command("\x05");
    h.command("x");
    std::vector<std::string> rows = text_rows(h);
    h.ed().display.full_redraw = true;
    h.update();
    EXPECT_EQ(rows, text_rows(h));
    EXPECT_NE(h.screen().dump().find("line2"), std::string::npos) << h.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(Terminals, IncrementalUpdate, ::testing::Values("qetest", "qetest-noinsdel", "qetest-chars"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return terminal_test_name(info.param); });

}  // namespace
}  // namespace qe::test
