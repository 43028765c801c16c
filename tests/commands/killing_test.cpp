/*
 * Runs the kill and yank commands on small buffers and compares the text, kill buffer, dot, mark
 * and bells. Most tests type keys, so that consecutive kills can join as they do for a user, while
 * kill_oneline is called directly with its flags and count. A kill stays in its fixture's kill
 * buffer for later yanks, so key order matters within a test; table cases each get a new fixture.
 */
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "commands/killing.h"
#include "text/line.h"

namespace qe::test {
namespace {

// text is the buffer after the kill. keys is typed input for KillLine, but a plain decimal count
// for KillOneline, where empty means no argument.
struct KillCase {
    int line;
    int offset;
    std::string keys;
    std::string text;
    std::string killed;
    std::pair<int, int> dot;
    int bells = 0;
};

TEST(KillLine, TheThreeForms) {
    // A positive count takes that many line breaks; zero or less works backward. So -1 from (1,2)
    // takes "tw" and the whole line above.
    const KillCase cases[] = {
        {0, 1, "\x0b", "o\ntwo\nthree", "ne", {0, 1}},               // rest of the line
        {0, 3, "\x0b", "onetwo\nthree", "\n", {0, 3}},               // at the end: the line break
        {0, 1, count(2) + "\x0b", "othree", "ne\ntwo\n", {0, 1}},     // through two line breaks
        {1, 2, count(0) + "\x0b", "one\no\nthree", "tw", {1, 0}},     // before the dot
        {1, 2, count(-1) + "\x0b", "o\nthree", "one\ntw", {0, 0}},
        {1, 0, count(5) + "\x0b", "one\n", "two\nthree", {1, 0}, 1},  // past the end: what there is
        {2, 5, "\x0b", "one\ntwo\nthree", "", {2, 5}, 1},             // end of the buffer
    };
    for (const KillCase& c : cases) {
        EditorFixture f;
        f.set_text("one\ntwo\nthree");
        set_dot(f.ed(), c.line, c.offset);
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.text) << c.keys;
        EXPECT_EQ(kill_text(f.ed()), c.killed) << c.keys;
        EXPECT_EQ(f.dot(), c.dot) << c.keys;
        EXPECT_EQ(f.bells(), c.bells) << c.keys;
    }
}

TEST(KillLine, OnlyBlanksAfterTheDotTakesTheLineBreakToo) {
    EditorFixture f;
    f.set_text("ab \t\ncd");
    set_dot(f.ed(), 0, 2);
    f.type("\x0b");
    EXPECT_EQ(f.text(), "abcd");
    EXPECT_EQ(kill_text(f.ed()), " \t\n");
}

TEST(KillLine, ConsecutiveKillsAccumulateUntilAnotherCommand) {
    EditorFixture f;
    f.set_text("one\ntwo\nthree");
    f.type("\x0b\x0b");
    EXPECT_EQ(kill_text(f.ed()), "one\n");
    // A separate type call does not end the run of kills; only another command does.
    f.type("\x0b");
    EXPECT_EQ(kill_text(f.ed()), "one\ntwo");
    f.type("\x06\x0b");  // a motion in between starts a new kill
    EXPECT_EQ(f.text(), "\n");
    EXPECT_EQ(kill_text(f.ed()), "three");
}

TEST(KillOneline, WholeLinesAroundTheDot) {
    const KillCase cases[] = {
        {1, 2, "", "one\nthree\nfour", "two\n", {1, 0}},
        {1, 2, "2", "one\nfour", "two\nthree\n", {1, 0}},
        {2, 1, "-1", "one\nfour", "two\nthree\n", {1, 0}},
        {0, 0, "-3", "two\nthree\nfour", "one\n", {0, 0}},  // stops at the first line
    };
    for (const KillCase& c : cases) {
        EditorFixture f;
        f.set_text("one\ntwo\nthree\nfour");
        set_dot(f.ed(), c.line, c.offset);
        int flags = c.keys.empty() ? 0 : arg::DIGITS;
        int n = c.keys.empty() ? 1 : std::stoi(c.keys);
        EXPECT_EQ(kill_oneline(f.ed(), flags, n), TRUE) << c.keys;
        EXPECT_EQ(f.text(), c.text) << c.keys;
        EXPECT_EQ(kill_text(f.ed()), c.killed) << c.keys;
        EXPECT_EQ(f.dot(), c.dot) << c.keys;
    }
}

TEST(Yank, InsertsTheKillBufferCountTimesAndLeavesTheMarkAtTheLastCopy) {
    EditorFixture f;
    f.set_text("ab\ncd\nxy");
    f.type("\x0b\x0b\x0b");  // "ab\ncd"
    EXPECT_EQ(f.text(), "\nxy");
    set_dot(f.ed(), 1, 1);
    f.type(count(2) + "\x19");
    EXPECT_EQ(f.text(), "\nxab\ncdab\ncdy");
    EXPECT_EQ(f.dot(), std::make_pair(3, 2));
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(2, 2));
    EXPECT_EQ(kill_text(f.ed()), "ab\ncd");

    f.type("\x19");
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(3, 2));
    f.type(count(0) + "\x19");
    EXPECT_EQ(f.text(), "\nxab\ncdab\ncdab\ncdy");
    f.type(count(-1) + "\x19");
    EXPECT_EQ(f.bells(), 1);
}

TEST(Yank, TwoByteTextComesBackWhole) {
    EditorFixture f;
    f.set_text(KANJI_A + HIRA_A + "x");
    // The literal is split because a hex escape takes in every hex digit after it, so the 2 would
    // join \x1b.
    f.type("\x1b" "2\x04");  // two bytes: the kanji
    EXPECT_EQ(f.text(), HIRA_A + "x");
    f.type("\x05\x19");
    EXPECT_EQ(f.text(), HIRA_A + "x" + KANJI_A);
}

TEST(Yank, AYankThatWouldMakeATooLongLineInsertsNothing) {
    EditorFixture f;
    f.ed().line_store.line_max = TEST_LINE_LIMIT;
    // Two halves exceed the limit by one or two bytes: for a limit of 100, each is 51 and together
    // 102.
    std::string half(TEST_LINE_LIMIT / 2 + 1, 'k');
    f.set_text(half + "\n" + half);
    f.type("\x0b");  // the first line's text
    f.type("\x0e\x05\x19");  // at the end of the other, whose text makes it too long
    EXPECT_EQ(f.echo_line(), "Line too long");
    EXPECT_TRUE(f.text() == "\n" + half);
    EXPECT_EQ(f.bells(), 1);
    // The refused yank left the kill buffer intact, so the same text can be inserted here.
    f.type("\x10\x19");  // on the empty line it fits
    EXPECT_TRUE(f.text() == half + "\n" + half);
}

}  // namespace
}  // namespace qe::test
