// Incremental search: typing, stepping, undoing with DEL, failing, and the
// ways it ends.
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "search/search.h"
#include "search/search_test_util.h"

namespace qe::test {
namespace {

const std::string CS = "\x13";
const std::string CR = "\x12";
const std::string DEL = "\x7f";
const std::string CG = "\x07";
const std::string ESC = "\x1b";
const std::string TEXT = "xab ab ab\nab";

// Keys typed into a search over TEXT from the start; the echo line while the
// search waits for the next key, and the dot then.
struct IsearchCase {
    std::string keys;
    std::string prompt;
    std::pair<int, int> dot;
    int bells = 0;
};

void run_cases(const std::vector<IsearchCase>& cases, const std::string& text = TEXT, std::pair<int, int> from = {0, 0}) {
    for (const IsearchCase& c : cases) {
        EditorFixture f;
        f.set_text(text);
        set_dot(f.ed(), from.first, from.second);
        std::pair<int, int> dot{-1, -1};
        std::string prompt;
        bool taken = false;
        f.ed().term.script_end = [&] {
            if (!taken) {
                taken = true;
                prompt = f.echo_line();
                dot = f.dot();
            }
            return 7;
        };
        f.type(c.keys);
        SCOPED_TRACE("keys " + c.keys);
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(dot, c.dot);
        EXPECT_EQ(f.bells() - 1, c.bells);  // the closing C-g aborts with a bell
    }
}

TEST(Isearch, TypingAndUndoing) {
    run_cases({
        {CS, "I-search:", {0, 0}},
        {CS + "a", "I-search: a", {0, 2}},
        {CS + "ab", "I-search: ab", {0, 3}},
        {CS + "ab" + DEL, "I-search: a", {0, 2}},
        {CS + "ab" + DEL + DEL, "I-search:", {0, 0}},
        {CS + "ab" + DEL + DEL + DEL + DEL + "a", "I-search: a", {0, 2}},
        {CS + "b ", "I-search: b", {0, 4}},
        {CS + "b a", "I-search: b a", {0, 5}},
        {CS + "ab\rab", "I-search: ab^Jab", {1, 2}},  // RET stands for a line end
        {CS + "AB", "I-search: AB", {0, 3}},
        {CR, "I-search backward:", {0, 0}},
    });
}

TEST(Isearch, StepsAndTheirHistory) {
    run_cases({
        {CS + "ab" + CS, "I-search: ab", {0, 6}},
        {CS + "ab" + CS + CS + CS, "I-search: ab", {1, 2}},
        {CS + "ab" + CS + CS + CS + CS, "Failing I-search: ab", {1, 2}, 1},
        {CS + "ab" + CS + CS + CS + CS + CS, "Failing I-search: ab", {1, 2}, 1},  // no wrapping round
        {CS + "ab" + CS + CS + CS + CS + CR, "I-search backward: ab", {1, 0}, 1},
        {CS + "ab" + CS + CS + DEL, "I-search: ab", {0, 6}},
        {CS + "ab" + CS + CS + DEL + DEL + DEL, "I-search: a", {0, 2}},
        {CS + "ab" + CS + CR, "I-search backward: ab", {0, 4}},
        {CS + "ab" + CS + CR + CR, "I-search backward: ab", {0, 1}},
        {CS + "ab" + CS + CR + CR + DEL, "I-search backward: ab", {0, 4}},
        {CS + "ab" + CS + CR + DEL, "I-search backward: ab", {0, 6}},
        {CS + "ab" + CS + CR + DEL + DEL, "I-search: ab", {0, 3}},  // the turn goes with the step under it
        {CS + "ab" + CS + "z" + DEL, "I-search: ab", {0, 6}, 1},
    });
}

TEST(Isearch, FailingAndQuitting) {
    run_cases({
        {CS + "abz", "Failing I-search: abz", {0, 3}, 1},
        {CS + "abzzz", "Failing I-search: abzzz", {0, 3}, 1},  // the bell rings once
        {CS + "abzz" + CG, "I-search: ab", {0, 3}, 1},
        {CS + "abzz" + DEL, "Failing I-search: abz", {0, 3}, 1},
        {CS + "abzz" + DEL + DEL, "I-search: ab", {0, 3}, 1},
        {CS + "q", "Failing I-search: q", {0, 0}, 1},
        {CS + "q" + DEL + "a", "I-search: a", {0, 2}, 1},
    });
}

TEST(Isearch, QuitWhileSucceedingRestoresTheStartAndThePattern) {
    EditorFixture f;
    f.set_text(TEXT);
    f.type("\x1bsx\r");  // the previous pattern is "x"
    f.type(CS + "abzz" + CG + CG);
    EXPECT_EQ(f.dot(), std::make_pair(0, 1));
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_STREQ(f.ed().search.pattern, "x");
    set_dot(f.ed(), 0, 0);
    EXPECT_EQ(f.prompt_after(CS + CS), "I-search: x");  // C-s at once searches for the previous pattern
}

TEST(Isearch, PreviousPatternAtOnce) {
    EditorFixture f;
    f.set_text(TEXT);
    f.type("\x1bsab\r");
    set_dot(f.ed(), 0, 0);
    f.type(CS + CS + CS + ESC);
    EXPECT_EQ(f.dot(), std::make_pair(0, 6));
}

TEST(Isearch, EndingKeepsThePatternAndMarksTheStart) {
    EditorFixture f;
    f.set_text(TEXT);
    set_dot(f.ed(), 0, 1);
    f.type(CR + "x" + CS + ESC);  // backward from after the x, then switched forward
    EXPECT_EQ(f.echo_line(), "Mark set");
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(0, 1));
    EXPECT_EQ(f.ed().search.last_direction, FORWARD);

    set_dot(f.ed(), 0, 0);
    f.type(CS + "ab" + CS + "\x01");  // C-a ends the search and runs
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(0, 0));
    EXPECT_EQ(f.echo_line(), "Mark set");
    EXPECT_EQ(f.ed().search.last_direction, FORWARD);  // left as the ESC left it
    f.type("\x05\x1bxsearch-again\r");
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));  // from the end of line 0: "ab" again
}

TEST(Isearch, FunctionKeyEndsTheSearchAndRuns) {
    EditorFixture f;
    f.set_text(TEXT);
    f.type(CS + "ab" + CS + "\x1b[B");  // the down arrow
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
    EXPECT_EQ(mark_of(f.ed()), std::make_pair(0, 0));
    EXPECT_STREQ(f.ed().search.pattern, "ab");
}

TEST(Isearch, TwoByteCharacters) {
    const std::string text = "x" + KANJI_A + KANJI_I + KANJI_A;
    run_cases({
        {CS + "\xB0", "I-search:", {0, 0}},  // waits for the second byte (a lone byte is not shown)
        {CS + KANJI_A, "I-search: " + KANJI_A, {0, 3}},
        {CS + KANJI_A + KANJI_A, "Failing I-search: " + KANJI_A + KANJI_A, {0, 3}, 1},
        {CS + KANJI_A + KANJI_I + DEL, "I-search: " + KANJI_A, {0, 3}},
        {CS + KANJI_A + CS, "I-search: " + KANJI_A, {0, 7}},
        {CS + "\xA1\xB0", "Failing I-search: \xA1\xB0", {0, 0}, 1},  // inner bytes never start a match
        {CS + "\xB0" + DEL + "x", "I-search: x", {0, 1}},
    }, text);
}

TEST(Isearch, QuotedKeysAndControlCharacters) {
    EditorFixture f;
    f.set_text("a\tb\x01" "c");
    f.type(CS + "\t" + ESC);
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
    f.type(CS + "\x11\x01" + ESC);  // C-q takes a control character into the pattern
    EXPECT_EQ(f.dot(), std::make_pair(0, 4));
}

TEST(Isearch, PatternTooLongEndsTheSearch) {
    EditorFixture f;
    f.set_text(std::string(100, 'a'));
    f.queue(CS + std::string(80, 'a'));
    EXPECT_EQ(f.step(), FALSE);
    EXPECT_EQ(f.echo_line(), "Pattern too long");
    EXPECT_EQ(f.dot(), std::make_pair(0, 79));
    EXPECT_EQ(std::string(f.ed().search.pattern), std::string(79, 'a'));
}

TEST(Isearch, RefusedWhileDefiningAMacro) {
    EditorFixture f;
    f.set_text(TEXT);
    f.type("\x18(" + CS);
    EXPECT_EQ(f.echo_line(), "Can't isearch in macro");
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
}

// A first byte typed alone is no pattern that can stop inside a character,
// and a paste goes into the pattern.
TEST(Isearch, HalfCharactersAndPastes) {
    const std::string text = "first\na long line \xA4\xB3\xA4\xEC end";
    const TypedCase cases[] = {
        // ESC >, C-s, A4, C-a ends it with the pattern A4; C-s C-s searches that
        // again and fails, C-@ ends it, X is typed: no character is split.
        {text, 0, 0, ESC + ">" + CS + "\xA4\x01" + CS + CS + std::string(1, '\0') + "X",
         "first\nXa long line \xA4\xB3\xA4\xEC end", "", 1},
        {text, 1, 20, CR + "\xA2" + CR + ESC + "X", "first\na long line \xA4\xB3\xA4\xEC endX", "Mark set", 1},
        {"one two", 0, 0, CS + "\x1b[200~two\nthree\x1b[201~" + ESC + "X", "one twoX", "Mark set", 0},  // its first line
        {"one two", 0, 0, CS + "t\x1b[200~wo\x1b[201~" + DEL + "o" + ESC + "X", "one twoX", "Mark set", 0},
    };
    for (const TypedCase& c : cases) run_typed_case(c);
}

}  // namespace
}  // namespace qe::test
