#include <gtest/gtest.h>

#include "commands/command_test_util.h"

namespace qe::test {
namespace {

void run_cases(const EditCase* begin, const EditCase* end) {
    for (const EditCase* c = begin; c != end; ++c) run_edit_case(*c);
}

TEST(TransposeChars, SwapsWholeCharacters) {
    const std::string K = KANJI_A, H = HIRA_A;
    const EditCase cases[] = {
        {"ab", 0, 2, "\x14", "ba", {0, 2}},                   // at the end: the two before the dot
        {"abc", 0, 1, "\x14", "bac", {0, 2}},                 // inside: before and at the dot
        {"a" + K + "b", 0, 1, "\x14", K + "ab", {0, 3}},
        {"a" + K, 0, 3, "\x14", K + "a", {0, 3}},             // 2-byte character comes first
        {K + H, 0, 4, "\x14", H + K, {0, 4}},
        {"ab\ncd", 1, 2, count(5) + "\x14", "ab\ndc", {1, 2}},  // the count is ignored
        {"ab", 0, 0, "\x14", "ab", {0, 0}, 1},                // nothing before the dot
        {K, 0, 2, "\x14", K, {0, 2}, 1},                      // one character only
        {"a", 0, 1, "\x14", "a", {0, 1}, 1},
        {"", 0, 0, "\x14", "", {0, 0}, 1},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(TransposeChars, AMarkBetweenTheTwoStaysBetweenThem) {
    // "a" and a 2-byte character swap places: a mark that stood between
    // them would otherwise fall inside the 2-byte one.
    EditorFixture f;
    f.set_text(std::string("xa") + KANJI_A);
    set_mark(f.ed(), 0, 2);  // after "xa"
    set_dot(f.ed(), 0, 4);   // at the end
    f.type("\x14");
    EXPECT_EQ(f.text(), std::string("x") + KANJI_A + "a");
    EXPECT_EQ(mark_of(f.ed()), (std::pair<int, int>{0, 3}));
}

TEST(LineBreaks, NewlineOpenLineAndIndentingNewline) {
    const EditCase cases[] = {
        {"ab", 0, 1, "\r", "a\nb", {1, 0}},
        {"ab", 0, 1, count(2) + "\r", "a\n\nb", {2, 0}},
        {"ab", 0, 1, "\x0f", "a\nb", {0, 1}},  // the dot stays before the break
        {"ab", 0, 1, count(2) + "\x0f", "a\n\nb", {0, 1}},
        {"ab", 0, 0, "\x0f", "\nab", {0, 0}},
        {"ab", 0, 1, count(0) + "\x0f", "ab", {0, 1}},
        {"\t   x", 0, 5, "\n", "\t   x\n\t   ", {1, 4}},  // one tab and three spaces
        {"  ab", 0, 3, count(2) + "\n", "  a\n  \n  b", {2, 2}},
        {"ab", 0, 1, count(-1) + "\n", "ab", {0, 1}, 1},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(Whitespace, BlankLinesAndHorizontalSpace) {
    const EditCase cases[] = {
        {"a\n\n\n\nb", 2, 0, "\x18\x0f", "a\nb", {1, 0}},  // on a blank line
        {"a\n\n\nb", 0, 1, "\x18\x0f", "a\nb", {1, 0}},    // after a text line
        {"a\nb", 0, 1, "\x18\x0f", "a\nb", {0, 1}},        // none: nothing changes
        {"\n\nb", 0, 0, "\x18\x0f", "\nb", {1, 0}},        // a blank first line stays
        {"a  \t b", 0, 2, "\x1b\\", "ab", {0, 1}},
        {"a  \t b", 0, 5, "\x1b\\", "ab", {0, 1}},
        {"ab", 0, 1, "\x1b\\", "ab", {0, 1}},
        {"a" + KANJI_A + "  b", 0, 4, "\x1b\\", "a" + KANJI_A + "b", {0, 3}},
        {"a   b", 0, 2, "\x1b ", "a b", {0, 2}},
        {"ab", 0, 1, count(3) + "\x1b ", "a b", {0, 2}},  // always one space
        // The scan stays on the dot line, and a blank that is the second byte
        // of a character stays with it.
        {"first\nsecond", 1, 0, "\x01\x02\xEB\x1b ", "first\xEB \nsecond", {0, 7}},
        {"  a\nb", 1, 0, "\x1b\\", "  a\nb", {1, 0}},
        {"a\xA4  b", 0, 4, "\x1b\\", "a\xA4 b", {0, 3}},
        {"\xA4 ", 0, 2, "\x1b ", "\xA4  ", {0, 3}},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DeleteChar, DeletesWholeCharactersForwardAndBackward) {
    const std::string K = KANJI_A, H = HIRA_A, T = KATA_A;
    const EditCase cases[] = {
        {"a" + K + "b", 0, 1, "\x04", "ab", {0, 1}},
        {"a" + K + "b", 0, 3, "\x7f", "ab", {0, 1}},
        {"ab\ncd", 0, 2, "\x04", "abcd", {0, 2}},          // the line break
        {"ab\ncd", 1, 0, "\x7f", "abcd", {0, 2}},
        {H + T + K, 0, 6, count(3) + "\x7f", H, {0, 2}},   // three bytes round up to four
        {"a" + K + "b", 0, 0, count(2) + "\x04", "b", {0, 0}},
        {"x" + K + "a", 0, 4, count(2) + "\x7f", "x", {0, 1}},  // the a and the character before it
        {"ab", 0, 1, count(-1) + "\x04", "b", {0, 0}},
        {"ab", 0, 1, count(-1) + "\x7f", "a", {0, 1}},
        {"ab", 0, 2, "\x04", "ab", {0, 2}, 1},             // end of the buffer
        {"ab", 0, 0, "\x7f", "ab", {0, 0}, 1},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DeleteChar, KillsOnlyWithAnArgument) {
    EditorFixture f;
    f.set_text("abcdef");
    f.type(count(2) + "\x04");
    EXPECT_EQ(kill_text(f.ed()), "ab");
    f.type("\x04");  // no argument: the kill buffer keeps its text
    EXPECT_EQ(f.text(), "def");
    EXPECT_EQ(kill_text(f.ed()), "ab");
    set_dot(f.ed(), 0, 3);
    f.type(count(1) + "\x7f" + count(1) + "\x7f");  // consecutive kills accumulate
    EXPECT_EQ(f.text(), "d");
    EXPECT_EQ(kill_text(f.ed()), "fe");
}

}  // namespace
}  // namespace qe::test
