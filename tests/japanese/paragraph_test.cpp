// Paragraph motion and kill-paragraph.
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "japanese/fill_test_util.h"

namespace qe::test {
namespace {

// Paragraphs: lines 0-1, lines 3-4 (ended by the indented line 5), lines 5-6.
const std::string kText = "aaa\nbbb\n\nccc\nddd\n  eee\nfff\n\nggg";

struct MotionCase {
    int line, offset;
    std::string keys;
    std::pair<int, int> dot;
};

TEST(Paragraph, MotionWithCounts) {
    const MotionCase cases[] = {
        {0, 1, "\x1b]", {2, 0}},
        {0, 0, "\x1b]\x1b]", {5, 0}},
        {0, 0, count(3) + "\x1b]", {7, 0}},
        {2, 0, "\x1b]", {5, 0}},             // from a blank line: the next paragraph
        {8, 1, "\x1b]", {8, 3}},             // the last paragraph: the end of the buffer
        {0, 0, count(9) + "\x1b]", {8, 3}},  // a count past the end stops there
        {8, 3, "\x1b[", {8, 0}},
        {8, 0, "\x1b[", {5, 0}},  // from a paragraph's start to the one before
        {6, 2, "\x1b[", {5, 0}},  // an indented first line begins the paragraph
        {4, 2, count(2) + "\x1b[", {0, 0}},
        {8, 0, count(9) + "\x1b[", {0, 0}},
        {0, 0, "\x1b-\x1b[", {2, 0}},  // a negative count goes the other way
        {8, 0, "\x1b-\x1b]", {5, 0}},
    };
    for (const MotionCase& c : cases) {
        EditorFixture f;
        f.set_text(kText);
        set_dot(f.ed(), c.line, c.offset);
        f.type(c.keys);
        EXPECT_EQ(f.dot(), c.dot) << "from " << c.line << "," << c.offset << " keys " << c.keys;
        EXPECT_EQ(f.bells(), 0);
    }
}

TEST(Paragraph, PrefixedLinesMakeTheParagraph) {
    EditorFixture f;
    set_fill(f.ed(), 70, "> ");
    // A line without the prefix, one no longer than it, or one indented after it ends a paragraph.
    f.set_text("> aaa\n> bbb\nccc\n> \n> ddd\n>  eee\n> fff");
    f.type("\x1b]");
    EXPECT_EQ(f.dot(), std::make_pair(2, 0));
    f.type("\x1b]");
    EXPECT_EQ(f.dot(), std::make_pair(3, 0));
    f.type("\x1b]");
    EXPECT_EQ(f.dot(), std::make_pair(5, 0));
    f.type("\x1b[");
    EXPECT_EQ(f.dot(), std::make_pair(4, 0));
    set_dot(f.ed(), 1, 3);
    f.type("\x1b[");
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
}

struct KillCase {
    const char* name;
    std::string text;
    int line;
    std::string keys;
    std::string expected;
    std::string killed;
    int bells = 0;
};

TEST(Paragraph, KillParagraph) {
    const std::string kill = "\x1bxkill-paragraph\r";
    const KillCase cases[] = {
        {"the blank line after it goes too", "aaa\nbbb\n\nccc\n\nddd", 1, kill, "ccc\n\nddd", "aaa\nbbb\n\n"},
        {"a count keeps every paragraph killed", "aaa\nbbb\n\nccc\n\nddd", 0, count(2) + kill, "ddd",
         "aaa\nbbb\n\nccc\n\n"},
        {"the next paragraph keeps its indentation", "aaa\n  bbb", 0, kill, "  bbb", "aaa\n"},
        {"the last paragraph", "aaa\n\nbbb\nccc", 3, kill, "aaa\n\n", "bbb\nccc"},
        {"a negative count kills nothing", "aaa\n\nbbb", 0, "\x1b-" + kill, "aaa\n\nbbb", "", 1},
    };
    for (const KillCase& c : cases) {
        EditorFixture f;
        f.set_text(c.text);
        set_dot(f.ed(), c.line, 0);
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.expected) << c.name;
        EXPECT_EQ(kill_text(f.ed()), c.killed) << c.name;
        EXPECT_EQ(f.bells(), c.bells) << c.name;
        f.type("\x19");  // C-y gives the text back
        EXPECT_EQ(f.text(), c.text) << c.name;
    }
}

TEST(Paragraph, KillParagraphRefusesAReadOnlyBuffer) {
    EditorFixture f;
    f.set_text("aaa\n\nbbb");
    f.ed().cb()->flags |= bflag::READONLY;
    f.type("\x1bxkill-paragraph\r");
    EXPECT_EQ(f.text(), "aaa\n\nbbb");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
}

}  // namespace
}  // namespace qe::test
