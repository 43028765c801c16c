// The echo line: message formatting as the user sees it on the bottom row.
#include "display/echo.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/editor.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

class Echo : public ::testing::Test {
protected:
    // The fixture is declared before the reference because members are initialized in order and ed
    // is bound to the editor inside f.
    EditorFixture f;
    Editor& ed = f.ed();
};

TEST_F(Echo, FormatDirectives) {
    // A code above 127 comes out in octal with a leading zero: 0xA4 is 164, shown as 0244, and
    // 0x161 is 353, shown as 0541. %o is signed, so -15 gives -17. An unknown directive prints its
    // own letter without the percent sign or the l.
    struct Case {
        const char* what;
        std::function<void(Editor&)> print;
        std::string shown;
    } cases[] = {
        {"%c", [](Editor& e) { echo_print(e, "%c %c %c %c %c %c %c", 1, 27, 127, 32, 0xA4, 0x161, 'x'); },
         "C-a ESC DEL SPC 0244 0541 x"},
        {"%d", [](Editor& e) { echo_print(e, "%d|%d|%d", 0, -42, INT_MIN); }, "0|-42|-2147483648"},
        {"%o", [](Editor& e) { echo_print(e, "%o|%o|%o", 0, 8, -15); }, "0|10|-17"},
        {"%ld", [](Editor& e) { echo_print(e, "%ld|%ld", 1234567890123L, LONG_MIN); },
         "1234567890123|-9223372036854775808"},
        {"%s", [](Editor& e) { echo_print(e, "<%s><%s>", "text", ""); }, "<text><>"},
        {"%% and unknown", [](Editor& e) { echo_print(e, "100%% %q %lx %l%"); }, "100% q x %"},
        {"%k", [](Editor& e) {
             // %k takes no argument: it prints the keys gathered in the editor, here 24 (C-x), '4'
             // and 6 (C-f).
             key_sequence_reset(e);
             key_sequence_add(e, 24);
             key_sequence_add(e, '4');
             key_sequence_add(e, 6);
             echo_print(e, "%k is undefined");
         },
         "C-x 4 C-f is undefined"},
        {"controls", [](Editor& e) { echo_print(e, "a\tb\x7f%s", "\x1b"); }, "a^Ib^?^["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, since the flag left set by the case before would satisfy the
        // check at the end of the loop.
        ed.echo.message = false;
        c.print(ed);
        EXPECT_EQ(f.echo_line(), c.shown);
        EXPECT_TRUE(ed.echo.message);
    }
}

TEST_F(Echo, MessagesKeepTheLastTwoColumnsFreeAndReplaceEachOther) {
    echo_print(ed, "%s", std::string(100, 'x').c_str());
    EXPECT_EQ(f.echo_line(), std::string(78, 'x'));
    // A control character takes two cells; only the '^' still fits.
    echo_print(ed, "%s\x01", std::string(77, 'y').c_str());
    EXPECT_EQ(f.echo_line(), std::string(77, 'y') + "^");
    // Equality with the whole row also shows that the 78 cells of the longer message are gone.
    echo_print(ed, "short");
    EXPECT_EQ(f.echo_line(), "short");
    EXPECT_TRUE(f.screen().unknown().empty());

    // The limit follows the terminal's width: with 20 columns, 18 of the 22 characters are shown.
    EditorFixture narrow(10, 20);
    echo_print(narrow.ed(), "%s", "0123456789abcdefghijkl");
    EXPECT_EQ(narrow.echo_line(), "0123456789abcdefgh");
}

}  // namespace
}  // namespace qe::test
