// set-fill-column and set-fill-prefix.
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "japanese/fill.h"
#include "japanese/fill_test_util.h"

namespace qe::test {
namespace {

// Types C-x f and C-x . and checks both the stored setting and the echoed message. The fill column
// comes from the argument or else from the dot's display column, and the prefix from the text
// before the dot.
TEST(FillSettings, FillColumnFromTheArgumentOrTheDot) {
    EditorFixture f;
    EXPECT_EQ(f.ed().fill.fill_column, 70);
    f.type(count(30) + "\x18" "f");
    EXPECT_EQ(f.ed().fill.fill_column, 30);
    EXPECT_EQ(f.echo_line(), "Fill column set to 30");
    f.set_text("\tab" + euc("あ") + "c");
    set_dot(f.ed(), 0, 5);  // after the tab, ab and the 2-byte character
    f.type("\x18" "f");
    // The tab reaches column 8, ab 10 and the 2-byte character 12, although the dot's byte offset
    // is 5.
    EXPECT_EQ(f.ed().fill.fill_column, 12);
    EXPECT_EQ(f.echo_line(), "Fill column set to 12");
}

struct PrefixCase {
    std::string line;
    int offset;
    std::string message;
    std::string prefix;  // afterwards, with "> " set before
    // Display width, not bytes: a tab, # and a space are 3 bytes but 10 columns.
    int column;
};

TEST(FillSettings, FillPrefixFromTheTextBeforeTheDot) {
    const std::string long_line(45, '-');
    const PrefixCase cases[] = {
        {";; text", 3, "fill-prefix: \";; \"", ";; ", 3},
        {"\t# x", 3, "fill-prefix: \"^I# \"", "\t# ", 10},
        {"text", 0, "fill-prefix cancelled", "", 0},
        {long_line, 39, "fill-prefix: \"" + long_line.substr(0, 39) + "\"", long_line.substr(0, 39), 39},
        {long_line, 40, "fill-prefix is too long; unchanged (\"> \")", "> ", 2},
    };
    for (const PrefixCase& c : cases) {
        EditorFixture f;
        // Starting from "> " tells a cancelled prefix, which ends empty, from a refused one, which
        // stays.
        set_fill(f.ed(), 70, "> ");
        f.set_text(c.line);
        set_dot(f.ed(), 0, c.offset);
        f.type("\x18.");
        EXPECT_EQ(f.echo_line(), c.message.substr(0, 79)) << c.line << " at " << c.offset;
        EXPECT_EQ(std::string(f.ed().fill.prefix, static_cast<std::size_t>(f.ed().fill.prefix_length)), c.prefix);
        EXPECT_EQ(f.ed().fill.prefix_column, c.column) << c.line << " at " << c.offset;
    }
}

}  // namespace
}  // namespace qe::test
