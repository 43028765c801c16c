// Rows changed by characters inserted or deleted at one place: where the
// terminal can insert and delete characters and that is cheaper, the row is
// shifted on the terminal instead of being sent again from the change on.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_harness.h"
#include "support/test_terminal.h"

namespace qe::test {
namespace {

struct Case {
    const char* what;
    std::string text;  // the buffer, dot at its start
    const char* keys;
    const char* expect;  // what the shifting terminal must be sent
    int commands = 1;
};

// Letters that differ from their neighbours, so that a shifted row differs
// in every cell.
std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

// Bytes sent for the command, and the screen still right.
size_t run(const char* terminal, const Case& c, std::string* sent = nullptr) {
    ScreenHarness h(terminal, 10, 40);
    h.set_text(c.text);
    h.update();
    h.command(c.keys, c.commands);
    EXPECT_TRUE(h.shows_virtual_screen()) << c.what << " on " << terminal;
    if (sent) *sent = h.sent();
    return h.sent().size();
}

TEST(CharInsertDelete, ShiftsRowsWhereThatSendsLess) {
    const std::string wrapped = letters(90);
    // A 2-byte character that the insertion pushes from the end of the first
    // row onto the next one.
    const std::string kanji_at_margin = letters(37) + "\xA4\xA2" + letters(20);
    const Case cases[] = {
        {"a letter before a wrapped line", wrapped, "x", R"(\x1b\[@x)"},
        {"a 2-byte character before a wrapped line", wrapped, "\xA4\xA4", R"(\x1b\[2@\xA4\xA4)", 2},
        {"a letter pushing a 2-byte character over the margin", kanji_at_margin, "x", R"(\x1b\[@x)"},
        {"deleting the first letter of a wrapped line", wrapped, "\x04", R"(\x1b\[P)"},
        {"deleting before a 2-byte character at the margin", kanji_at_margin, "\x04", R"(\x1b\[P)"},
        {"deleting a 2-byte character", "\xA4\xA2" + wrapped, "\x04", R"(\x1b\[2P)"},
    };
    for (const Case& c : cases) {
        std::string shifted;
        size_t plain = run("qetest", c);
        size_t with_ic = run("qetest-chars", c, &shifted);
        EXPECT_TRUE(sends(shifted, c.expect)) << c.what << ": " << shifted;
        EXPECT_LT(with_ic, plain) << c.what;
        // One character at a time where only that is offered.
        std::string single;
        run("qetest-char1", c, &single);
        EXPECT_TRUE(sends(single, R"(\x1b\[[@P])")) << c.what << ": " << single;
        EXPECT_FALSE(sends(single, R"(\x1b\[[0-9]+[@P])")) << c.what << ": " << single;
    }
}

// On a 250-column screen a line of three rows: each row is shifted by one
// character and only the cells at the margins are sent.
TEST(CharInsertDelete, ShiftsTheRowsOfAWideScreen) {
    for (const char* keys : {"x", "\x04"}) {
        ScreenHarness h("qetest-chars", 24, 250);
        h.set_text(letters(600) + "\nend");
        h.update();
        h.command(keys);
        EXPECT_TRUE(h.shows_virtual_screen()) << keys;
        EXPECT_TRUE(sends(h.sent(), keys[0] == 'x' ? R"(\x1b\[@x)" : R"(\x1b\[P)")) << h.sent();
        EXPECT_LT(h.sent().size(), 80u) << h.sent();
    }
}

TEST(CharInsertDelete, RewritesShortRowsInstead) {
    std::string sent;
    run("qetest-chars", {"a letter before a short line", "ab", "x", "", 1}, &sent);
    EXPECT_FALSE(sends(sent, R"(\x1b\[[0-9]*[@P])")) << sent;
    EXPECT_TRUE(sends(sent, "xab")) << sent;
}

// In a description with an insert mode, ic belongs to that mode and is not
// an insertion by itself.
TEST(CharInsertDelete, IgnoresIcOfAnInsertMode) {
    const std::string termcap = std::string(TEST_TERMCAP) +
                                "qetest-im|with insert mode:im=\\E[4h:ei=\\E[4l:ic=\\E[@:tc=qetest:\n";
    ScreenHarness h("qetest-im", 10, 40, termcap.c_str());
    h.set_text(std::string(90, 'a'));
    h.update();
    h.command("x");
    EXPECT_TRUE(h.shows_virtual_screen());
    EXPECT_FALSE(sends(h.sent(), R"(\x1b\[@)")) << h.sent();
}

}  // namespace
}  // namespace qe::test
