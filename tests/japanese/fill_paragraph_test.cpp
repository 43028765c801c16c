// fill-paragraph on English, Japanese and mixed paragraphs.
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "japanese/fill_test_util.h"
#include "text/line.h"

namespace qe::test {
namespace {

// Checks filling by typing ESC q into an editor fixture and comparing the buffer afterwards. The
// table cases go through filled, which sets the column and prefix, loads the text as EUC, places
// the dot, types the keys and hands the lines back as UTF-8. The tests after the table look at
// what the lines alone can't show: where the dot ends, bells and echo messages, and that no byte
// is lost when a word or a joined line grows too long. In the expected lists, a closing empty
// string stands for the empty last line after a final newline.
struct FillCase {
    const char* name;
    int column;
    const char* prefix;
    std::string text;  // UTF-8
    int line;          // where the dot stands, at the line's start
    std::vector<std::string> expected;
};

// Fills with ESC q and returns the lines as UTF-8.
std::vector<std::string> filled(EditorFixture& f, const FillCase& c) {
    set_fill(f.ed(), c.column, c.prefix);
    f.set_text(euc(c.text));
    // The dot goes in after the text because its line number refers to the lines just loaded.
    set_dot(f.ed(), c.line, 0);
    f.type("\x1bq");
    return utf8_lines(f.ed().cb());
}

TEST(FillParagraph, Cases) {
    // Widths count columns, with a 2-byte character taking two. At column 10, five kana fill the
    // line exactly and the sixth starts the next, yet a closing mark may hang out to column 12. At
    // column 9, "aaa.  bbb" is 4 + 2 + 3 = 9 and fits, while "aaa.  bbbb" would be 10, so it
    // breaks and both spaces go. The prefix counts too: "> ccc ddd eee" is 13 wide, so at column
    // 12 eee moves down.
    const FillCase cases[] = {
        {"words over two lines", 10, "", "aaa bbb ccc ddd\n", 0, {"aaa bbb", "ccc ddd", ""}},
        {"lines joined with one space", 70, "", "aaa\nbbb  ccc\tddd\n", 0, {"aaa bbb ccc ddd", ""}},
        {"a sentence end keeps two spaces before a blank", 70, "", "One.  Two\nthree\n", 0,
         {"One.  Two three", ""}},
        {"a sentence end at a line end keeps two spaces", 70, "", "One.\nTwo three\n", 0,
         {"One.  Two three", ""}},
        {"one space after a sentence end stays one", 70, "", "One. Two\n", 0, {"One. Two", ""}},
        {"the sentence space is dropped at a break", 9, "", "aaa.  bbbb ccc\n", 0, {"aaa.", "bbbb ccc", ""}},
        {"the sentence space counts on the line", 9, "", "aaa.  bbb ccc\n", 0, {"aaa.  bbb", "ccc", ""}},
        {"Japanese lines joined without a space", 70, "", "これは\nテストです\n", 0, {"これはテストです", ""}},
        {"Japanese and English across a line end", 70, "", "日本\nabc\ndef\n漢字\n", 0, {"日本abc def漢字", ""}},
        {"Japanese and English on one line keep their space", 70, "", "日本 abc 漢字\n", 0, {"日本 abc 漢字", ""}},
        {"Japanese broken between any two characters", 10, "", "あいうえおかきくけこさ\n", 0,
         {"あいうえお", "かきくけこ", "さ", ""}},
        {"a closing mark hangs past the fill column", 10, "", "あいうえお、かきくけこ。\n", 0,
         {"あいうえお、", "かきくけこ。", ""}},
        {"small kana and closing brackets stay on the line", 10, "", "あいうえ」っかきく\n", 0,
         {"あいうえ」っ", "かきく", ""}},
        {"an opening bracket goes with the next character", 10, "", "あいうえ「おか」\n", 0,
         {"あいうえ", "「おか」", ""}},
        {"a 1-byte closing mark after Japanese hangs", 10, "", "あいうえお)かき\n", 0, {"あいうえお)", "かき", ""}},
        {"English then Japanese in one line", 12, "", "abc def日本語です\n", 0, {"abc def日本", "語です", ""}},
        {"a first word longer than the column stays on the first line", 5, "", "abcdefgh ij kl\n", 0,
         {"abcdefgh", "ij kl", ""}},
        {"a mark before the first word stays with it", 5, "", "(abcdefgh) ij\n", 0, {"(abcdefgh)", "ij", ""}},
        {"a long first word makes no prefix-only line", 6, "> ", "> abcdefgh ij\n", 0, {"> abcdefgh", "> ij", ""}},
        {"a sentence end at the paragraph's end gets no space", 20, "", "One sentence.\n\nnext\n", 0,
         {"One sentence.", "", "next", ""}},
        {"a sentence end that breaks the line leaves no space", 10, "", "aaaa bbb. cc\n", 0, {"aaaa bbb.", "cc", ""}},
        {"a paragraph of punctuation fills nothing after it", 10, "", "----\n\nfirst second third\n", 0,
         {"----", "", "first second third", ""}},
        {"the fill prefix leaves continuation lines and begins new ones", 12, "> ",
         "> aaa bbb\n> ccc ddd eee\n", 0, {"> aaa bbb", "> ccc ddd", "> eee", ""}},
        {"a line without the prefix ends the paragraph", 20, "> ", "> aaa\n> bbb\nccc\n", 0,
         {"> aaa bbb", "ccc", ""}},
        {"an indented line ends the paragraph above", 70, "", "aaa\nbbb\n  ccc\nddd\n", 0,
         {"aaa bbb", "  ccc", "ddd", ""}},
        {"an indented first line keeps its indentation", 70, "", "aaa\n  ccc\nddd\neee\n", 1,
         {"aaa", "  ccc ddd eee", ""}},
        {"the paragraph after the dot's blank line", 70, "", "aaa\nbbb\n\nccc\nddd\n", 2,
         {"aaa", "bbb", "", "ccc ddd", ""}},
        {"blank lines after the last paragraph stay", 70, "", "aaa\nbbb\n\n\n", 3, {"aaa bbb", "", "", ""}},
        {"the last paragraph of the buffer", 70, "", "aaa\nbbb", 0, {"aaa bbb"}},
        {"the end line is left as it was", 10, "", "aaa bbb ccc\n  ddd", 0, {"aaa bbb", "ccc", "  ddd"}},
    };
    for (const FillCase& c : cases) {
        // A new fixture for each case keeps the text, dot and fill settings of one case out of the
        // next.
        EditorFixture f;
        EXPECT_EQ(filled(f, c), c.expected) << c.name;
    }
}

// After the fill the second line is "ccc ddd", 7 bytes, so (1, 7) is the end of the paragraph's
// last line, before the blank line that follows.
TEST(FillParagraph, DotEndsAfterTheParagraph) {
    EditorFixture f;
    // The expected lines stay empty because this test ignores what filled returns and checks only
    // the dot and the bells.
    FillCase c{"", 10, "", "aaa bbb ccc ddd\n\nnext\n", 0, {}};
    filled(f, c);
    EXPECT_EQ(f.dot(), std::make_pair(1, 7));
    EXPECT_EQ(f.bells(), 0);
}

TEST(FillParagraph, ReadOnlyBufferIsRefused) {
    EditorFixture f;
    f.set_text("aaa\nbbb\n");
    // Set after the text is loaded, so the fill is what meets the read-only buffer. At the default
    // column of 70 the two short lines would be joined, so unchanged text shows the refusal came
    // before any edit.
    f.ed().cb()->flags |= bflag::READONLY;
    f.type("\x1bq");
    EXPECT_EQ(f.text(), "aaa\nbbb\n");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
}

TEST(FillParagraph, AnEmptyBufferStaysEmpty) {
    EditorFixture f;
    f.type("\x1bq");
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(f.bells(), 0);
}

TEST(FillParagraph, AWordOverTheLimitKeepsEveryByte) {
    EditorFixture f;
    std::string word(300, 'x');
    f.set_text("aa " + word + " bb\n");
    f.type("\x1bq");
    EXPECT_EQ(f.echo_line(), "Word too long!");
    std::string text = f.text();
    std::string squeezed;
    // Blanks and newlines are dropped from the comparison, since filling may move them before it
    // gives up on the 300-byte word; the other bytes must remain, in order.
    for (char ch : text)
        if (ch != ' ' && ch != '\n') squeezed += ch;
    EXPECT_EQ(squeezed, "aa" + word + "bb");
}

TEST(FillParagraph, AJoinTooLongFailsWithoutLosingAWord) {
    EditorFixture f;
    // A line this long leaves no room to join "aaa bbb" in front of it, so the fill must ring once
    // and leave both lines as they were.
    std::string wide(LINE_MAX_BYTES, 'x');
    f.set_text("aaa bbb\n" + wide + "\n");
    f.type("\x1bq");
    EXPECT_EQ(f.bells(), 1);
    // A plain truth check with a 20-byte excerpt keeps a failure from printing the whole huge
    // line.
    EXPECT_TRUE(f.text() == "aaa bbb\n" + wide + "\n") << f.text().substr(0, 20);
}

TEST(FillParagraph, AFirstByteAloneAtALineEndIsKept) {
    EditorFixture f;
    set_fill(f.ed(), 70);
    std::string a = euc("あ");
    // Line one ends with the first byte of a character whose second is lost.
    f.set_text("abc" + a + a.substr(0, 1) + "\n" + a + "def\n");
    f.type("\x1bq");
    // Japanese lines normally join without a space, but here the stray byte would then pair with
    // the first byte of the next character and shift the reading of what follows. The space keeps
    // them apart. The comparison is on raw EUC because utf8 throws on a byte sequence iconv can't
    // convert.
    EXPECT_EQ(f.text(), "abc" + a + a.substr(0, 1) + " " + a + "def\n");
}

}  // namespace
}  // namespace qe::test
