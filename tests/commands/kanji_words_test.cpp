/*
 * Checks how byte pairs are sorted into character classes and how those classes join characters
 * into words. A table covers the classes, then one buffer is walked by moving the dot. The order
 * of calls matters there: kanji_word_begin starts a run, and kanji_word_continues judges the
 * character now at the dot against it.
 */
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "commands/kanji_words.h"

namespace qe::test {
namespace {

TEST(KanjiCharClass, ClassesOfTheRowsAndTheirSpecialSymbols) {
    struct Case {
        int b1, b2, cls;
    };
    const Case cases[] = {
        {'a', 0, 1},     {'\n', 0, 1},   {0x7f, 0, 1},   {0x80, 0, 0},   {0x8e, 0xa2, 0},
        {0xa0, 0, 0},    {0xa1, 0xa1, 2}, {0xa1, 0xb2, 2}, {0xa1, 0xb3, 4}, {0xa1, 0xb6, 4},
        {0xa1, 0xb7, 2}, {0xa1, 0xb8, 8}, {0xa1, 0xbb, 8}, {0xa1, 0xbc, 5}, {0xa1, 0xbd, 2},
        {0xa2, 0xa1, 2}, {0xa3, 0xc1, 3}, {0xa4, 0xa2, 4}, {0xa5, 0xa2, 5}, {0xa6, 0xa1, 6},
        {0xa7, 0xa1, 7}, {0xa8, 0xa1, 2}, {0xa9, 0xa1, 0}, {0xaf, 0xa1, 0}, {0xb0, 0xa1, 8},
        {0xfe, 0xfe, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kanji_char_class(c.b1, c.b2), c.cls) << std::hex << c.b1 << " " << c.b2;
        // Class 0 alone is outside words: 0xa1 0xa1 has class 2 and still counts as a word
        // character.
        EXPECT_EQ(kanji_is_word_char(c.b1, c.b2), c.cls != 0) << std::hex << c.b1;
    }
}

TEST(KanjiWordGrouping, ForwardTakesInFollowingHiraganaBackwardThePrecedingRun) {
    EditorFixture f;
    Editor& ed = f.ed();
    f.set_text(KANJI_A + HIRA_A + KANJI_I + "x");
    EXPECT_TRUE(kanji_byte_at_dot(ed));
    EXPECT_EQ(kanji_class_at_dot(ed), kclass::KANJI);

    kanji_word_begin(ed, 1);
    EXPECT_TRUE(kanji_word_continues(ed));
    set_dot(ed, 0, 2);
    EXPECT_TRUE(kanji_word_continues(ed));   // hiragana after kanji
    set_dot(ed, 0, 4);
    EXPECT_FALSE(kanji_word_continues(ed));  // after hiragana only hiragana

    set_dot(ed, 0, 2);
    kanji_word_begin(ed, 0);
    set_dot(ed, 0, 0);
    EXPECT_TRUE(kanji_word_continues(ed));   // backward: kanji before hiragana
    // The run began on hiragana, so KANJI here shows that an accepted character replaces the
    // stored class.
    EXPECT_EQ(ed.kanji_words.word_class, kclass::KANJI);

    // Three 2-byte characters fill offsets 0 to 5, leaving x at 6 and the line end at 7.
    set_dot(ed, 0, 6);
    EXPECT_FALSE(kanji_byte_at_dot(ed));
    EXPECT_EQ(kanji_class_at_dot(ed), kclass::ASCII);
    set_dot(ed, 0, 7);
    EXPECT_FALSE(kanji_word_continues(ed));  // never at a line end
    EXPECT_FALSE(kanji_byte_at_dot(ed));
}

}  // namespace
}  // namespace qe::test
