/*
 * Checks word motion, case change and word kills by typing keys into an editor and comparing text,
 * dot, kill buffer and bells. Motion and case tests go through run_edit_case, while the kill tests
 * drive their own EditorFixture because they also look at the kill buffer. Offsets count bytes,
 * and each Japanese character here takes two.
 */
#include <gtest/gtest.h>

#include "commands/command_test_util.h"

namespace qe::test {
namespace {

struct WordCase {
    std::string text;
    int start;
    std::string keys;
    int expected;
};

void run_motion(const WordCase* begin, const WordCase* end) {
    // The text is passed as the expected text too, so a motion that changes the buffer fails.
    for (const WordCase* c = begin; c != end; ++c) run_edit_case({c->text, 0, c->start, c->keys, c->text, {0, c->expected}});
}

TEST(WordMotion, AsciiWords) {
    // Blanks alone separate ASCII words, and punctuation belongs to the word: "it's", "$5," and
    // "50%" end at 4, 8 and 12. A negative count turns the direction round, so backward by -1 goes
    // forward to 3. "\x1b" "f" is cut since f is a hex digit.
    const WordCase cases[] = {
        {"foo bar", 0, "\x1b" "f", 3},
        {"foo bar", 0, count(2) + "\x1b" "f", 7},
        {"foo bar", 3, "\x1b" "f", 7},
        {"foo bar", 7, "\x1b" "b", 4},
        {"foo bar", 7, count(2) + "\x1b" "b", 0},
        {"foo bar", 5, "\x1b" "b", 4},
        {"foo bar", 0, count(-1) + "\x1b" "b", 3},
        {"it's $5, 50%", 0, count(3) + "\x1b" "f", 12},
    };
    run_motion(std::begin(cases), std::end(cases));
}

TEST(WordMotion, JapaneseWordsFollowCharacterClasses) {
    // kanji kanji hiragana hiragana katakana katakana space x
    const std::string text = KANJI_A + KANJI_I + HIRA_A + HIRA_I + KATA_A + KATA_I + " x";
    // Hiragana continue the word before them, kanji or katakana, but a kanji after hiragana starts
    // a new word. Back from 14 by three words the dot stops at 13 (x), 8 (katakana) and 0.
    const WordCase cases[] = {
        {text, 0, "\x1b" "f", 8},                 // kanji and the hiragana after them
        {text, 0, count(2) + "\x1b" "f", 12},     // the katakana are the next word
        {text, 0, count(3) + "\x1b" "f", 14},
        {text, 4, "\x1b" "f", 8},                 // from inside the hiragana
        {text, 12, "\x1b" "b", 8},
        {text, 8, "\x1b" "b", 0},                 // backward the hiragana take in the kanji
        {text, 14, count(3) + "\x1b" "b", 0},
        {HIRA_A + KANJI_A, 0, "\x1b" "f", 2},     // hiragana then kanji: two words
        {KANJI_A + HIRA_A + KANJI_I, 0, "\x1b" "f", 4},
        {"ab" + KANJI_A, 0, "\x1b" "f", 2},       // ASCII and kanji do not join
        {KATA_A + HIRA_A + HIRA_I, 6, "\x1b" "b", 0},
    };
    run_motion(std::begin(cases), std::end(cases));
}

TEST(WordMotion, EndsOfTheBuffer) {
    EditorFixture f;
    f.set_text("foo\nbar  ");
    set_dot(f.ed(), 1, 3);
    f.type("\x1b" "f");  // nothing but blanks to the end: TRUE
    EXPECT_EQ(f.dot(), std::make_pair(1, 5));
    EXPECT_EQ(f.bells(), 0);
    // The first goes back over the blanks to the start of "bar", the second across the line break
    // to "foo".
    f.type("\x1b" "b\x1b" "b");
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    f.type("\x1b" "b");
    EXPECT_EQ(f.bells(), 1);
}

TEST(WordCase, ChangesTheCaseOfTheWordsPassed) {
    // The change starts at the dot, not at the start of its word: from offset 1, "foo" becomes
    // "fOO". A kanji counts as a word but has no case, so a count of 2 is needed to reach "ab". A
    // negative count leaves text and dot alone.
    const EditCase cases[] = {
        {"foo bar", 0, 0, "\x1bu", "FOO bar", {0, 3}},
        {"foo bar", 0, 1, count(2) + "\x1bu", "fOO BAR", {0, 7}},
        {"FOO BAR", 0, 0, count(2) + "\x1bl", "foo bar", {0, 7}},
        {"hELLO", 0, 0, "\x1b" "c", "Hello", {0, 5}},
        {"aB cD", 0, 0, count(2) + "\x1b" "c", "Ab Cd", {0, 5}},
        {KANJI_A + "ab", 0, 0, count(2) + "\x1b" "c", KANJI_A + "Ab", {0, 4}},
        {"foo", 0, 0, count(-1) + "\x1bu", "foo", {0, 0}, 1},
    };
    for (const EditCase& c : cases) run_edit_case(c);
}

TEST(KillWord, KillsForwardOverWholeCharacters) {
    struct Case {
        std::string text;
        int start;
        std::string keys;
        std::string expected;
        std::string killed;
    };
    const std::string J = KANJI_A + KANJI_I + HIRA_A + KATA_A;
    // The blanks before a word are killed with it, and a line end counts as a blank: from the end
    // of "foo" the kill takes "\n bar" and joins the lines.
    const Case cases[] = {
        {"foo bar", 0, "\x1b" "d", " bar", "foo"},
        {"foo bar", 1, count(2) + "\x1b" "d", "f", "oo bar"},
        {"foo\n bar baz", 3, "\x1b" "d", "foo baz", "\n bar"},
        {J, 0, "\x1b" "d", KATA_A, KANJI_A + KANJI_I + HIRA_A},
        {"foo  ", 3, "\x1b" "d", "foo", "  "},  // to the end of the buffer
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text(c.text);
        set_dot(f.ed(), 0, c.start);
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.expected) << c.keys;
        EXPECT_EQ(kill_text(f.ed()), c.killed) << c.keys;
        EXPECT_EQ(f.dot(), std::make_pair(0, c.start)) << c.keys;
    }
}

TEST(BackwardKillWord, PrependsToTheKillBuffer) {
    EditorFixture f;
    f.set_text("foo bar");
    f.type("\x05\x1b\x7f");
    EXPECT_EQ(f.text(), "foo ");
    EXPECT_EQ(kill_text(f.ed()), "bar");
    // A second kill in a row puts its text in front of the first, "foo " before "bar", so the kill
    // buffer reads as the text did.
    f.type("\x1b\x7f");
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(kill_text(f.ed()), "foo bar");
    f.type("\x1b\x7f");  // at the start of the buffer: nothing to kill
    EXPECT_EQ(f.bells(), 0);
}

TEST(BackwardKillWord, KeepsTheOrderOfTextAcrossLines) {
    EditorFixture f;
    f.set_text("foo\nbar baz");
    f.type("\x1b>\x1b\x7f");
    EXPECT_EQ(kill_text(f.ed()), "baz");
    // One command with a count kills "bar " and then "foo\n", each going in front of what is
    // there. The yank below shows that the order is right.
    f.type(count(2) + "\x1b\x7f");
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(kill_text(f.ed()), "foo\nbar baz");
    f.type("\x19");
    EXPECT_EQ(f.text(), "foo\nbar baz");
}

TEST(BackwardKillWord, JapaneseWord) {
    EditorFixture f;
    f.set_text("x " + KATA_A + KANJI_A + HIRA_A);
    f.type("\x05\x1b\x7f");
    // Going backward, the hiragana take in the kanji before them but stop at the katakana.
    EXPECT_EQ(f.text(), "x " + KATA_A);
    EXPECT_EQ(kill_text(f.ed()), KANJI_A + HIRA_A);
}

}  // namespace
}  // namespace qe::test
