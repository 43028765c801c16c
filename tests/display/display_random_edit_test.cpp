// Seeded sequences of edits, motions, reframes and window splits on several
// screen sizes and terminals: after every update the user must see what the
// display meant to show, with the cursor on the character at the dot.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codecs/chars.h"
#include "commands/motion.h"
#include "commands/window_commands.h"
#include "core/commands.h"
#include "display/terminal_codes.h"
#include "japanese/kanji.h"
#include "support/screen_harness.h"
#include "support/test_terminal.h"
#include "text/line.h"

namespace qe::test {
namespace {

class Edits {
public:
    Edits(ScreenHarness& h, unsigned seed, int cols, bool narrow_pairs = false)
        : h_(h), rng_(seed), cols_(cols), narrow_pairs_(narrow_pairs) {}

    // One random change of the text, the dot, the framing or the windows.
    void step() {
        Editor& ed = h_.ed();
        int op = pick(10);
        if (op < 3) h_.insert(text());
        else if (op < 4) split_line(ed);
        else if (op < 6) ldelete(ed, pick(cols_ * 3), 0);
        else if (op < 8) move_somewhere();
        else if (op < 9) {
            ed.cw()->reframe_row = static_cast<int8_t>(pick(7) - 3);
            ed.cw()->flags |= wflag::REFRAME;
        } else if (!ed.windows->next && ed.cw()->rows >= 3) {
            split_window_vertically(ed, 0, 1);
        } else {
            other_window(ed, 0, 1);
        }
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // Letters, blanks, a tab, a control character, a C1 control byte and
    // 2-byte characters; with narrow_pairs also ones that a UTF-8 terminal
    // draws one cell wide (Greek), pairs with no character, and a lone
    // 8-bit byte.
    std::string text() {
        static const char* const pieces[] = {"a",        "b",        "c",        "d",        " ",        "\t",
                                             "\x01",     "\xA4\xA2", "\xB0\xA1", "\x9B",     "\xA6\xC1", "\xA9\xA1",
                                             "\x85"};
        std::string t;
        for (int n = 1 + pick(cols_ * 2); n > 0; --n) t += pieces[pick(narrow_pairs_ ? 13 : 10)];
        if (pick(3) == 0) t += '\n';
        return t;
    }

    // A character boundary on a random line.
    void move_somewhere() {
        Buffer* bp = h_.ed().cb();
        int lines = 0;
        for (Line* lp = bp->first_line(); lp != bp->header; lp = lp->fwd) ++lines;
        if (lines == 0) return;
        int n = pick(lines);
        const Line* lp = h_.line(n);
        int target = pick(lp->used() + 1);
        int offset = 0;
        while (offset < target) {
            int next = offset + (chars::is_kanji(lp->text[offset]) ? 2 : 1);
            if (next > target) break;
            offset = next;
        }
        h_.move_dot(n, offset);
    }

    ScreenHarness& h_;
    std::mt19937 rng_;
    int cols_;
    bool narrow_pairs_;
};

// The cell under the cursor shows the character at the dot.
::testing::AssertionResult cursor_on_dot(ScreenHarness& h) {
    const Window* wp = h.ed().cw();
    if (wp->dot_line == wp->buffer->header || wp->dot_offset >= wp->dot_line->used()) return ::testing::AssertionSuccess();
    const unsigned char* c = wp->dot_line->text + wp->dot_offset;
    int n = chars::is_kanji(*c) && wp->dot_offset + 1 < wp->dot_line->used() ? 2 : 1;
    std::string want = *c == '\t'                    ? " "
                       : chars::is_control(*c)         ? "^"
                       : n == 1 && is_c1_control(*c)   ? "~"
                                                       : h.shown(std::string_view(reinterpret_cast<const char*>(c), n));
    if (want.size() > 1 && want.back() == ' ') want.pop_back();  // the padding of a narrow character
    if (h.ed().kanji.display_code != KANJI_UTF8) want.resize(1);  // one byte per cell
    std::string got = h.screen().cell(h.screen().cursor_row(), h.screen().cursor_col());
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the cursor is on '" << got << "', the dot on '" << want << "'\n" << h.screen().dump();
}

class RandomEdits : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomEdits, KeepTheScreenRight) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        int rows = 8 + static_cast<int>(seed) % 10;
        int cols = 20 + static_cast<int>(seed * 7) % 40;
        ScreenHarness h(GetParam(), rows, cols);
        Edits edits(h, seed, cols);
        for (int step = 0; step < 150; ++step) {
            edits.step();
            h.update();
            ASSERT_TRUE(h.shows_virtual_screen()) << "seed " << seed << " step " << step;
            ASSERT_TRUE(cursor_on_dot(h)) << "seed " << seed << " step " << step;
        }
    }
}

// A wide screen: 250 columns and 80 rows, with and without character
// insertion and deletion.
TEST(RandomEditsWide, KeepTheScreenRight) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        ScreenHarness h(seed % 2 ? "qetest-chars" : "qetest", 80, 250);
        Edits edits(h, seed, 250);
        for (int step = 0; step < 60; ++step) {
            edits.step();
            h.update();
            ASSERT_TRUE(h.shows_virtual_screen()) << "seed " << seed << " step " << step;
            ASSERT_TRUE(cursor_on_dot(h)) << "seed " << seed << " step " << step;
        }
    }
}

// The same on a UTF-8 terminal, where a 2-byte character is sent as its
// character, and one cell wide characters are padded.
TEST(RandomEditsUtf8, KeepTheScreenRight) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        int rows = 8 + static_cast<int>(seed) % 10;
        int cols = 20 + static_cast<int>(seed * 7) % 40;
        static const char* const terminals[] = {"qetest", "qetest-noinsdel", "qetest-chars"};
        ScreenHarness h(terminals[seed % 3], rows, cols);
        h.use_utf8();
        Edits edits(h, seed, cols, true);
        for (int step = 0; step < 150; ++step) {
            edits.step();
            h.update();
            ASSERT_TRUE(h.shows_virtual_screen()) << "seed " << seed << " step " << step;
            ASSERT_TRUE(cursor_on_dot(h)) << "seed " << seed << " step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RandomEdits, ::testing::Values("qetest", "qetest-noinsdel", "qetest-nocs", "qetest-chars",
                                                                   "qetest-char1"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return terminal_test_name(info.param); });

}  // namespace
}  // namespace qe::test
