/*
 * Exercises get_region and the commands that work on the span between dot and mark: kill, copy,
 * count lines, change case and prefix lines. Tests set up text, mark and dot on a fresh
 * EditorFixture, then either type keys and check the text, kill buffer, echo line or bells, or
 * call a function directly to check its return value too. Replies to prompts are queued before the
 * direct call that reads them. The kill buffer and the prefix string last within a fixture, so
 * later steps of a test depend on earlier ones.
 */
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "commands/region.h"

namespace qe::test {
namespace {

TEST(Region, SizeCountsLineBreaksWhicheverEndComesFirst) {
    struct Case {
        std::pair<int, int> dot, mark;
        std::pair<int, int> start;
        long size;
    };
    // Each line break counts as one: from (0, 2) to (2, 1) the size is 3 + 1 + 6 + 1 + 1 = 12.
    const Case cases[] = {
        {{0, 1}, {0, 4}, {0, 1}, 3},
        {{0, 4}, {0, 1}, {0, 1}, 3},
        {{0, 2}, {2, 1}, {0, 2}, 12},  // through two line breaks
        {{2, 1}, {0, 2}, {0, 2}, 12},
        {{1, 0}, {2, 0}, {1, 0}, 7},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text("first\nsecond\nt");
        set_dot(f.ed(), c.dot.first, c.dot.second);
        set_mark(f.ed(), c.mark.first, c.mark.second);
        Region r;
        ASSERT_EQ(get_region(f.ed(), r), TRUE);
        // The region holds a line pointer, so the dot is moved to the expected start, after
        // get_region has used it, to get a pointer to compare with.
        set_dot(f.ed(), c.start.first, c.start.second);
        EXPECT_EQ(r.line, f.ed().cw()->dot_line);
        EXPECT_EQ(r.offset, c.start.second);
        EXPECT_EQ(r.size, c.size);
    }
}

TEST(Region, NoMarkIsReported) {
    EditorFixture f;
    f.set_text("abc");
    f.type("\x17");
    EXPECT_EQ(f.echo_line(), "No mark set in this window");
    EXPECT_EQ(f.bells(), 1);
    f.type("\x1bw");
    EXPECT_EQ(f.bells(), 2);
}

TEST(CountLinesRegion, CountsTheSecondLineOnlyWhenEntered) {
    struct Case {
        std::pair<int, int> dot, mark;
        int lines;
    };
    // An end at offset 0 has not entered its line: (0, 1) to (2, 0) is 2 lines, but to (2, 1) it
    // is 3. An empty region counts 0.
    const Case cases[] = {
        {{2, 0}, {0, 1}, 2}, {{2, 1}, {0, 1}, 3}, {{0, 1}, {2, 1}, 3},
        {{0, 1}, {0, 2}, 1}, {{0, 1}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text("aaa\nbbb\nccc");
        set_dot(f.ed(), c.dot.first, c.dot.second);
        set_mark(f.ed(), c.mark.first, c.mark.second);
        f.type("\x1b=");
        EXPECT_EQ(f.echo_line(), "Region has " + std::to_string(c.lines) + " lines");
    }
}

TEST(KillRegion, KillsToTheKillBufferFromTheRegionStart) {
    EditorFixture f;
    f.set_text("one two\nthree");
    // The mark comes after the dot here, so the dot is already at the region start and stays there
    // while "one " and "ree" are joined.
    set_mark(f.ed(), 1, 2);
    set_dot(f.ed(), 0, 4);
    f.type("\x17");
    EXPECT_EQ(f.text(), "one ree");
    EXPECT_EQ(f.dot(), std::make_pair(0, 4));
    EXPECT_EQ(kill_text(f.ed()), "two\nth");
    f.type("\x19");
    EXPECT_EQ(f.text(), "one two\nthree");
}

TEST(KillRegion, TwiceInARowAccumulates) {
    EditorFixture f;
    f.set_text("abc def");
    set_mark(f.ed(), 0, 3);
    f.type("\x17");
    // The first kill took "abc" and left " def", so a mark at offset 4 covers all the rest.
    set_mark(f.ed(), 0, 4);  // the mark moved without a command in between
    f.type("\x17");
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(kill_text(f.ed()), "abc def");
    f.type("\x19");
    EXPECT_EQ(f.text(), "abc def");
}

TEST(CopyRegionAsKill, CopiesWithoutChangingTheText) {
    EditorFixture f;
    f.set_text("ab\n" + KANJI_A + "c");
    set_mark(f.ed(), 0, 1);
    // KANJI_A is 2 bytes, so offset 2 is just after it and the later C-k takes only the "c".
    set_dot(f.ed(), 1, 2);
    f.type("\x1bw");
    EXPECT_EQ(f.text(), "ab\n" + KANJI_A + "c");
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
    EXPECT_EQ(kill_text(f.ed()), "b\n" + KANJI_A);
    EXPECT_FALSE(f.ed().cb()->changed());
    f.type("\x0b");  // a kill right after it appends
    EXPECT_EQ(kill_text(f.ed()), "b\n" + KANJI_A + "c");
}

TEST(RegionCase, ChangesLettersOnly) {
    struct Case {
        std::string keys;
        std::string text;
        std::string expected;
    };
    // "\xA4" "a" is a 2-byte character whose second byte looks like a letter.
    const Case cases[] = {
        {"\x18\x15", "abC\n" + KANJI_A + "de\xA4" "af", "aBC\n" + KANJI_A + "DE\xA4" "aF"},
        {"\x18\x0c", "ABc\n" + KANJI_A + "DE\xA4" "AF", "Abc\n" + KANJI_A + "de\xA4" "Af"},
        {"\x18\x15", "ab\xA4\ncdefghi", "aB\xA4\nCDEFGHI"},  // a lone first byte ends at the line break
    };
    for (const Case& c : cases) {
        EditorFixture f;
        // The region runs from (0, 1) to (1, 7), the end of the second line, so the first letter
        // and the added last line are outside it and must keep their case.
        f.set_text(c.text + "\nXy");
        set_mark(f.ed(), 0, 1);
        set_dot(f.ed(), 1, 7);
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.expected + "\nXy");
        EXPECT_TRUE(f.ed().cb()->changed());
    }
}

TEST(PrefixRegion, PutsThePrefixBeforeEveryLine) {
    struct Case {
        std::pair<int, int> mark, dot;
        std::string expected;
        std::pair<int, int> end;
    };
    const Case cases[] = {
        {{2, 3}, {0, 1}, ">one\n>two\n>three\nfour", {3, 0}},
        {{0, 0}, {3, 2}, ">one\n>two\n>three\n>four\n", {4, 0}},  // to the last line: an empty line is added
        {{1, 2}, {1, 0}, "one\n>two\nthree\nfour", {2, 0}},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text("one\ntwo\nthree\nfour");
        set_mark(f.ed(), c.mark.first, c.mark.second);
        set_dot(f.ed(), c.dot.first, c.dot.second);
        EXPECT_EQ(prefix_region(f.ed(), 0, 1), TRUE);
        EXPECT_EQ(f.text(), c.expected);
        EXPECT_EQ(f.dot(), c.end);
    }
}

TEST(PrefixRegion, UniversalArgumentAsksForThePrefixFirst) {
    EditorFixture f;
    f.set_text("one\ntwo\nthree");
    set_mark(f.ed(), 0, 0);
    // The line holding the region's end gets the prefix even when that end is at offset 0, unlike
    // the count in CountLinesRegion.
    set_dot(f.ed(), 1, 0);
    f.queue("# \r");
    EXPECT_EQ(prefix_region(f.ed(), arg::UNIVERSAL, 4), TRUE);
    EXPECT_EQ(f.text(), "# one\n# two\nthree");
    EXPECT_STREQ(f.ed().region.prefix_string, "# ");

    f.queue("\x07");  // an aborted reply changes nothing
    EXPECT_EQ(prefix_region(f.ed(), arg::UNIVERSAL, 4), ABORT);
    EXPECT_EQ(f.text(), "# one\n# two\nthree");
}

TEST(SetPrefixString, PromptShowsTheDefaultAndAnEmptyReplyKeepsIt) {
    EditorFixture f;
    f.queue("\x07");
    // Aborting leaves the prompt on the echo line, where its wording can be checked.
    EXPECT_EQ(set_prefix_string(f.ed(), 0, 1), ABORT);
    EXPECT_EQ(f.echo_line(), "Prefix string (default >):");
    f.queue("\r");
    EXPECT_EQ(set_prefix_string(f.ed(), 0, 1), TRUE);
    EXPECT_STREQ(f.ed().region.prefix_string, ">");

    // Emptying the stored prefix leaves no default: the prompt drops that part and an empty reply
    // returns FALSE.
    f.ed().region.prefix_string[0] = '\0';
    f.queue("\r");
    EXPECT_EQ(set_prefix_string(f.ed(), 0, 1), FALSE);
    EXPECT_EQ(f.echo_line(), "Prefix string:");
    f.queue(std::string(50, 'p') + "\r");  // at most 39 bytes are kept
    EXPECT_EQ(set_prefix_string(f.ed(), 0, 1), TRUE);
    EXPECT_EQ(std::string(f.ed().region.prefix_string), std::string(39, 'p'));
}

}  // namespace
}  // namespace qe::test
