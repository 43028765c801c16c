/*
 * Runs a table of replacements, each in a fresh editor: the dot is put just after the matched
 * text, replace_before_dot is called, then both the resulting text and the dot's offset in its
 * line are checked.
 */
#include <gtest/gtest.h>

#include "commands/command_test_util.h"

namespace qe::test {
namespace {

TEST(ReplaceBeforeDot, FollowsTheCaseOfTheReplacedText) {
    struct Case {
        std::string text;
        // Length of the matched text in bytes, a line break counting as one: 3 for "a\nb".
        int plen;
        std::string replacement;
        // When false, capitals in the matched text can carry over: "Abc" turns "xyz" into "Xyz",
        // "ABc" into "XYZ".
        bool exact;
        std::string expected;
    };
    const Case cases[] = {
        {"<Abc>", 3, "xyz", false, "<Xyz>"},
        {"<ABc>", 3, "xyz", false, "<XYZ>"},
        {"<Abc>", 3, "xyz", true, "<xyz>"},
        {"<abc>", 3, "xYz", false, "<xYz>"},
        {"<Abc>", 3, "wxyz", false, "<Wxyz>"},   // longer
        {"<Abcd>", 4, "xy", false, "<Xy>"},      // shorter
        {"<abc>", 3, "", false, "<>"},
        {"<ab>", 2, "x\ny", false, "<x\ny>"},    // a line break in the replacement
        {"<a\nb>", 3, "xyz", false, "<xyz>"},    // the matched text spans lines
        {"<a\nb>", 3, "x\nz", false, "<x\nz>"},
        {"<" + KANJI_A + "b>", 3, "xy", false, "<xy>"},   // deletion inside a 2-byte character
        {"<" + KANJI_A + ">", 2, "\nx", false, "<\nx>"},
        {"<" + KANJI_A + ">", 2, HIRA_A + "x", false, "<" + HIRA_A + "x>"},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text(c.text);
        // The dot after the matched text, which starts after the "<".
        Line* lp = f.ed().cb()->header->fwd;
        // Bytes from the buffer's start to the dot. For "<a\nb>", 4 exceeds the first line's 2, so
        // 4 - 3 leaves offset 1 on the second line.
        int left = c.plen + 1;
        while (left > lp->used()) {
            left -= lp->used() + 1;
            lp = lp->fwd;
        }
        f.ed().cw()->dot_line = lp;
        f.ed().cw()->dot_offset = static_cast<int>(left);
        EXPECT_EQ(replace_before_dot(f.ed(), c.plen, c.replacement.c_str(), c.exact), TRUE);
        EXPECT_EQ(f.text(), c.expected) << c.text << " -> " << c.replacement;
        // The dot ends after the replacement.
        std::string before = c.expected.substr(0, 1 + c.replacement.size());
        // Offsets restart after a line break: "<x\ny" has its last break at 2, giving 4 - 2 - 1 =
        // 1.
        auto nl = before.rfind('\n');
        int offset = static_cast<int>(nl == std::string::npos ? before.size() : before.size() - nl - 1);
        EXPECT_EQ(f.dot().second, offset) << c.text << " -> " << c.replacement;
    }
}

}  // namespace
}  // namespace qe::test
