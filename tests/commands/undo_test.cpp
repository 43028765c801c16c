#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "codecs/chars.h"
#include "text/line.h"
#include "support/temp_dir.h"
#include "text/kill_buffer.h"

namespace qe::test {
namespace {

constexpr const char* UNDO = "\x1f";  // C-_

// The text comes back and the dot goes where it was when the change began,
// wherever it moved since.
TEST(Undo, TheDotGoesBackWhereItWas) {
    struct Case {
        std::pair<int, int> from;
        std::string keys;  // the change and a motion after it
        std::pair<int, int> dot;
    };
    const Case cases[] = {
        {{0, 4}, "\x0b\x01", {0, 4}},             // kill-line
        {{0, 4}, "\x1b" "d\x1b>", {0, 4}},        // kill-word
        {{0, 7}, count(3) + "\x7f\x01", {0, 7}},  // three characters backward
        {{1, 3}, "\x19\x1b<", {1, 3}},            // yank
        {{0, 4}, "X\x05", {0, 4}},                 // typing
        {{1, 0}, "\x0f\x0e", {1, 0}},             // open-line
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text("one two\ntwo");
        kinsert(f.ed(), 'z', 1);  // for the yank
        set_dot(f.ed(), c.from.first, c.from.second);
        f.type(c.keys);
        SCOPED_TRACE(c.keys);
        EXPECT_NE(f.text(), "one two\ntwo");
        f.type(UNDO);
        EXPECT_EQ(f.text(), "one two\ntwo");
        EXPECT_EQ(f.dot(), c.dot);
    }
}

TEST(Undo, TypingIsTakenBackByWordsOrTwentyCharacters) {
    EditorFixture f;
    f.type("hello world");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "hello ");
    EXPECT_EQ(f.dot(), std::make_pair(0, 6));
    f.type(UNDO);
    EXPECT_EQ(f.text(), "");

    EditorFixture g;
    g.type(std::string(25, 'a'));
    g.type(UNDO);
    EXPECT_EQ(g.text(), std::string(20, 'a'));

    // 2-byte characters count one each and are never taken back by halves.
    EditorFixture k;
    std::string kana;
    for (int i = 0; i < 23; ++i) kana += HIRA_A;
    k.type(kana);
    k.type(UNDO);
    EXPECT_EQ(k.text(), kana.substr(0, 40));

    // A count makes a step of its own.
    EditorFixture c;
    c.type("ab" + count(30) + "xyz");
    c.type(UNDO);
    EXPECT_EQ(c.text(), "ab" + std::string(30, 'x'));
    c.type(UNDO);
    EXPECT_EQ(c.text(), "ab");

    // Anything else between typed characters ends the group.
    EditorFixture m;
    m.type("ab\x02\x06" "cd");
    m.type(UNDO);
    EXPECT_EQ(m.text(), "ab");
}

TEST(Undo, AtTheEndOfTheHistoryItSaysSoAndFails) {
    EditorFixture f;
    f.type(UNDO);
    EXPECT_EQ(f.echo_line(), "No further undo information");
    EXPECT_EQ(f.bells(), 1);

    f.type("ab");
    f.type(std::string(count(2)) + UNDO);  // one step there, two asked for
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(f.echo_line(), "No further undo information");
    EXPECT_EQ(f.bells(), 2);
}

TEST(Undo, AReadOnlyBufferRefuses) {
    EditorFixture f;
    f.type("ab");
    f.type("\x18\x11");  // toggle-read-only
    f.type(UNDO);
    EXPECT_EQ(f.text(), "ab");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.bells(), 0);
}

TEST(Undo, UndosAreUndoneOnceAnotherCommandRan) {
    EditorFixture f;
    f.type("one ");
    f.type("two ");
    f.type("three");
    f.type(std::string(count(2)) + UNDO);
    EXPECT_EQ(f.text(), "one ");
    f.type(UNDO);  // the same run goes on back
    EXPECT_EQ(f.text(), "");
    f.type("\x0c");  // any other command
    f.type(UNDO);
    EXPECT_EQ(f.text(), "one ");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "one two three");
    EXPECT_EQ(f.dot(), std::make_pair(0, 13));  // where it was before that undo
    f.type(UNDO);  // and on to the typing before the undos
    EXPECT_EQ(f.text(), "one two ");
}

TEST(Undo, AMacroReplayIsOneStep) {
    EditorFixture f;
    f.type("\x18(ab\x0d" "c\x18)");
    f.type("\x18" "e");
    EXPECT_EQ(f.text(), "ab\ncab\nc");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "ab\nc");
}

TEST(Undo, TheKillBufferStaysAsItIs) {
    EditorFixture f;
    f.set_text("one two");
    f.type("\x0b");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "one two");
    f.type("\x19");
    EXPECT_EQ(f.text(), "one twoone two");
}

std::string mode_line(EditorFixture& f) { return f.row(22).substr(0, 5); }

TEST(Undo, TheChangedFlagFollowsTheText) {
    TempDir dir;
    std::string path = dir.write("notes", "first\n");
    EditorFixture f;
    f.type("\x18\x06" + path + "\r");
    f.type(UNDO);  // visiting starts the history afresh
    EXPECT_EQ(f.echo_line(), "No further undo information");

    f.type("ab");
    EXPECT_EQ(mode_line(f), "--**-");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "first\n");
    EXPECT_FALSE(f.ed().cb()->changed());
    EXPECT_EQ(mode_line(f), "-----");

    // After a save, that text is the one the flag is clear for.
    f.type("\x0c\x1f");  // the undo undone: back to "ab"
    EXPECT_EQ(mode_line(f), "--**-");
    f.type("\x18\x13");
    f.type("c");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "abfirst\n");
    EXPECT_EQ(mode_line(f), "-----");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "first\n");
    EXPECT_EQ(mode_line(f), "--**-");
}

// Whatever the way back to the text as read, the changed flag is clear
// exactly there; a command that changes nothing leaves it alone.
TEST(Undo, TheChangedFlagIsClearExactlyAtTheTextAsRead) {
    const std::string RQ = "\x1bxquery-replace-regexp\r";
    struct Case {
        std::string file;
        std::string keys;
        std::string text;  // afterwards; empty: the file's text
        bool changed;
    };
    const std::string long_line(TEST_LINE_LIMIT, 'a');
    const Case cases[] = {
        {"foo foo\n", "\x1b%foo\rbar\r!" + std::string(UNDO), "", false},
        {"foo foo\n", "\x1b%foo\rbar\r \x1b" + std::string(UNDO), "", false},
        {"foo foo\n", "\x1b%foo\rbar\r." + std::string(UNDO), "", false},
        {"foo foo\n", RQ + "f\\(o\\)o\rb\\1r\r!" + std::string(UNDO), "", false},
        {"foo foo\n", RQ + "f\\(o\\)o\rb\\1r\r!", "bor bor\n", true},
        {"foo\n", "x" + std::string(UNDO) + "\x06" + UNDO + UNDO, "", false},  // the undo undone, then the typing
        {"foo\n", "x" + std::string(UNDO) + "\x06" + UNDO, "xfoo\n", true},
        {"foo\n", "x\x7f", "", false},                                           // typed and rubbed out
        {"", "x\x7f", "", false},  // an empty line left where there was none: the same text
        {"foo\n", "\x1b%foo\rfoo\r!", "", false},                               // replaced by itself
        {"int x;\n", "\x1bxc-mode\r\t", "", false},                             // TAB with nothing to indent
        {long_line + "\n", "\x05x", "", false},                                  // "Line too long"
        // A macro that undoes and then types the text back: its replay is a
        // step of its own, and the undos after it go on through the history.
        {"The\n", "5\x18(" + std::string(UNDO) + "O\x18" "e\x18" "e" + UNDO + UNDO, "", false},
        {"The\n", "5\x18(" + std::string(UNDO) + "O\x18" "e\x18" "e" + UNDO + UNDO + UNDO, "5The\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        std::string path = dir.write("file", c.file);
        EditorFixture f;
        f.ed().line_store.line_max = TEST_LINE_LIMIT;
        f.type("\x18\x06" + path + "\r");
        ASSERT_FALSE(f.ed().cb()->changed());
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.text.empty() ? c.file : c.text);
        EXPECT_EQ(f.ed().cb()->changed(), c.changed);
        EXPECT_EQ(mode_line(f), c.changed ? "--**-" : "-----");
    }
}

// With first bytes alone in the text, undo still puts the dot between
// characters.
TEST(Undo, TheDotLandsOnACharacterBoundary) {
    EditorFixture f;
    f.set_text("The quick brown fox\n\xa4\xa2\xa4\xa4\xa4\xa6\xc6\xfc\xcb\xdc\xb8\xec\nmixed");
    set_dot(f.ed(), 1, 4);
    f.type("\\\xd0\x80\xf1\x10\x7f\x7f" + std::string(UNDO) + UNDO);
    const Line* lp = f.ed().cw()->dot_line;
    EXPECT_TRUE(chars::on_boundary(lp->text, lp->used(), f.ed().cw()->dot_offset)) << f.dot().first << "," << f.dot().second;
    f.type(UNDO);
    lp = f.ed().cw()->dot_line;
    EXPECT_TRUE(chars::on_boundary(lp->text, lp->used(), f.ed().cw()->dot_offset)) << f.dot().first << "," << f.dot().second;
}

// A visited file's lines are counted as they are read, so changes at its
// end are numbered from there.
TEST(Undo, ChangesAtBothEndsOfAVisitedFile) {
    for (const char* content : {"a\nb\nc\nd\n", "a\nb\nc\nd", ""}) {
        TempDir dir;
        std::string path = dir.write("lines", content);
        EditorFixture f;
        f.type("\x18\x06" + path + "\r");
        std::vector<std::string> read = buffer_lines(f.ed().cb());
        f.type("\x1b>z\r\x1b<y\r");  // four steps
        f.type(count(4) + UNDO);
        EXPECT_EQ(buffer_lines(f.ed().cb()), read) << content;
        EXPECT_FALSE(f.ed().cb()->changed());
    }
}

// Another window on the buffer keeps its dot on a live line within it.
TEST(Undo, AnotherWindowKeepsAValidDot) {
    EditorFixture f;
    f.set_text("one\ntwo\nthree");
    f.type("\x18" "2");  // two windows on the buffer
    Window* other = f.ed().cw()->next ? f.ed().cw()->next : f.ed().windows;
    ASSERT_NE(other, f.ed().cw());
    set_dot(other, line_at(f.ed().cb(), 2), 5);
    f.type("\x0e\x0b\x0b\x0b");  // "two" and the lines after it killed
    EXPECT_EQ(f.text(), "one\n");
    f.type(std::string(count(3)) + UNDO);
    EXPECT_EQ(f.text(), "one\ntwo\nthree");
    EXPECT_LE(other->dot_offset, other->dot_line->used());
    EXPECT_LE(line_index(f.ed(), other->dot_line), 2);
    f.type("\x18o");  // the other window shown from its dot
    EXPECT_EQ(f.ed().cw(), other);
}

// Commands that make many changes are one step each.
TEST(Undo, AFillAReindentAndAQueryReplaceAreOneStepEach) {
    EditorFixture f;
    f.set_text("aaa bbb ccc ddd eee");
    f.type(count(8) + "\x18" "f\x1bq");  // fill column 8, fill-paragraph
    EXPECT_EQ(f.text(), "aaa bbb\nccc ddd\neee");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "aaa bbb ccc ddd eee");

    EditorFixture c;
    c.set_text("f()\n{\nx = 1;\n}");
    c.type("\x1bxc-mode\r");
    set_dot(c.ed(), 2, 0);
    c.type("\t");  // c-indent-command
    EXPECT_NE(c.text(), "f()\n{\nx = 1;\n}");
    c.type(UNDO);
    EXPECT_EQ(c.text(), "f()\n{\nx = 1;\n}");

    EditorFixture q;
    q.set_text("a cat, a Cat\nand a cat");
    q.type("\x1b%cat\rdog\r!");  // query-replace answered "!"
    EXPECT_EQ(q.text(), "a dog, a Dog\nand a dog");
    q.type(UNDO);
    EXPECT_EQ(q.text(), "a cat, a Cat\nand a cat");
    EXPECT_EQ(q.dot(), std::make_pair(0, 0));
}

TEST(Undo, AnInsertedFileIsOneStep) {
    TempDir dir;
    std::string path = dir.write("part", "x\ny\n");
    EditorFixture f;
    f.set_text("abcd");
    set_dot(f.ed(), 0, 2);
    f.type("\x18i" + path + "\r");
    EXPECT_EQ(f.text(), "abx\ny\ncd");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "abcd");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
}

TEST(Undo, OldStepsGoPastTheBoundButTheLastThousandStay) {
    EditorFixture f;
    f.ed().undo.bound = 0;
    for (int i = 0; i < 1100; ++i) f.type("x\x0c");
    f.type(std::string(count(1000)) + UNDO);
    EXPECT_EQ(f.text(), std::string(100, 'x'));
    EXPECT_EQ(f.bells(), 0);
    f.type(UNDO);
    EXPECT_EQ(f.echo_line(), "No further undo information");
}

// A history that no longer fits the text is dropped without touching the
// text, so the changed flag stays as it was.
TEST(Undo, AHistoryThatDoesNotFitLeavesTheFlagAlone) {
    EditorFixture f;
    f.set_text("a\nb\nc");
    f.type("\x1b>x");  // a step that changes the last line
    f.ed().cb()->undo.suspended = true;
    f.type("\x1b<\x0e\x0b\x0b\x0b\x0b");  // its line goes unrecorded
    f.ed().cb()->undo.suspended = false;
    f.type("\x1b~");
    std::string text = f.text();
    f.type(UNDO);
    EXPECT_EQ(f.echo_line(), "Cannot undo: history dropped");
    EXPECT_EQ(f.text(), text);
    EXPECT_FALSE(f.ed().cb()->changed());
}

// Without the history, the text as read is still known: edits that give it
// back clear the changed flag.
TEST(Undo, AfterTheHistoryWentTheTextAsReadStillClearsTheFlag) {
    EditorFixture f;
    f.set_text(std::string(300, 'k') + "\nrest");
    f.ed().undo.step_limit = 200;
    f.type("\x0b");
    EXPECT_EQ(f.echo_line(), "Out of memory for undo: history dropped");
    f.ed().undo.step_limit = static_cast<std::size_t>(-1);
    f.type("\x19");
    EXPECT_EQ(f.text(), std::string(300, 'k') + "\nrest");
    EXPECT_FALSE(f.ed().cb()->changed());
}

TEST(Undo, WithoutMemoryTheHistoryGoesAndTheEditIsMade) {
    EditorFixture f;
    f.type("kept ");
    f.set_text(std::string(300, 'k') + "\nrest");
    f.ed().undo.step_limit = 200;
    f.type("\x0b");
    EXPECT_EQ(f.text(), "\nrest");
    EXPECT_EQ(f.echo_line(), "Out of memory for undo: history dropped");
    f.type(UNDO);
    EXPECT_EQ(f.echo_line(), "No further undo information");

    // The next command is recorded again.
    f.type("y");
    f.type(UNDO);
    EXPECT_EQ(f.text(), "\nrest");
}

}  // namespace
}  // namespace qe::test
