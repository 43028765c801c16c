// Auto-fill: insert-with-wrap on the space key of the fill mode and for the
// second byte of every 2-byte character typed in an auto-fill buffer.
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "core/keymap.h"
#include "japanese/fill_test_util.h"

namespace qe::test {
namespace {

// The fill mode on the current buffer, with the auto-fill bit.
void auto_fill_on(Editor& ed) {
    Buffer* bp = ed.cb();
    bp->modes[1] = &ed.keymaps.rows[static_cast<int>(MapId::Fill)];
    bp->top_mode = 1;
    bp->flags |= bflag::AUTOFILL;
}

struct TypeCase {
    const char* name;
    int column;
    const char* prefix;
    std::string before;  // UTF-8 text already there, the dot at its end
    std::string typed;   // UTF-8 keys
    std::vector<std::string> expected;
    std::pair<int, int> dot;
};

TEST(AutoFill, Typing) {
    const TypeCase cases[] = {
        {"English words", 10, "", "", "aaa bbb ccc ddd eee", {"aaa bbb", "ccc ddd eee"}, {1, 11}},
        {"each space past the column wraps", 10, "", "", "aaa bbb ccc ddd eee ", {"aaa bbb", "ccc ddd", "eee "}, {2, 4}},
        {"a space at the fill column becomes the break", 10, "", "", "aaaa bbbbb ", {"aaaa bbbbb", ""}, {1, 0}},
        {"a long word is broken after it", 5, "", "", "abcdefgh ij", {"abcdefgh", "ij"}, {1, 2}},
        {"Japanese between any two characters", 10, "", "", "あいうえおかきくけこさし",
         {"あいうえお", "かきくけこ", "さし"}, {2, 4}},
        {"closing marks hang past the column", 10, "", "", "あいうえお。かきくけこ、さ",
         {"あいうえお。", "かきくけこ、", "さ"}, {2, 2}},
        {"small kana stay with the character before", 10, "", "", "あいうえおっかき", {"あいうえおっ", "かき"}, {1, 4}},
        {"an opening bracket moves with the next character", 10, "", "", "あいうえ「お」",
         {"あいうえ", "「お」"}, {1, 6}},
        {"English then Japanese", 10, "", "", "abc defghあいう", {"abc defgh", "あいう"}, {1, 6}},
        {"indentation is never broken off", 10, "", "    ", "abcdefghijk ", {"    abcdefghijk", ""}, {1, 0}},
        {"a space after a prefix too wide goes in", 1, "> ", "> ", "  a ", {">   a", "> "}, {1, 2}},
        {"the fill prefix begins new lines", 10, "> ", "> ", "aaa bbb ccc ddd", {"> aaa bbb", "> ccc ddd"}, {1, 9}},
        {"the fill prefix before Japanese", 10, "# ", "# ", "あいうえおか", {"# あいうえ", "# おか"}, {1, 6}},
    };
    for (const TypeCase& c : cases) {
        EditorFixture f;
        auto_fill_on(f.ed());
        set_fill(f.ed(), c.column, c.prefix);
        f.set_text(euc(c.before));
        f.type("\x05");  // C-e
        f.type(euc(c.typed));
        EXPECT_EQ(utf8_lines(f.ed().cb()), c.expected) << c.name;
        EXPECT_EQ(f.dot(), c.dot) << c.name;
        EXPECT_EQ(f.bells(), 0) << c.name;
    }
}

TEST(AutoFill, ASpaceTypedInsideALineBreaksItBeforeTheDot) {
    EditorFixture f;
    auto_fill_on(f.ed());
    set_fill(f.ed(), 10);
    f.set_text("aaa bbb ccc ddd");
    set_dot(f.ed(), 0, 11);
    f.type(" ");
    EXPECT_EQ(f.text(), "aaa bbb\nccc  ddd");
    EXPECT_EQ(f.dot(), std::make_pair(1, 4));  // just after the space typed
}

TEST(AutoFill, AJapaneseCharacterTypedInsideALine) {
    EditorFixture f;
    auto_fill_on(f.ed());
    set_fill(f.ed(), 10);
    f.set_text(euc("あいうえおか"));
    set_dot(f.ed(), 0, 10);
    f.type(euc("ん"));
    EXPECT_EQ(utf8_lines(f.ed().cb()), (std::vector<std::string>{"あいうえお", "んか"}));
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
}

TEST(AutoFill, ASpaceAfterHangingMarksEndsTheLineWithThePrefix) {
    EditorFixture f;
    auto_fill_on(f.ed());
    set_fill(f.ed(), 10, "> ");
    f.set_text("> " + euc("あいうえ、、"));
    f.type("\x05 ");
    EXPECT_EQ(utf8_lines(f.ed().cb()), (std::vector<std::string>{"> あいうえ、、", "> "}));
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
}

TEST(AutoFill, ReadOnlyBufferIsRefused) {
    EditorFixture f;
    auto_fill_on(f.ed());
    f.set_text("aaa");
    f.ed().cb()->flags |= bflag::READONLY;
    f.type("\x05 " + euc("あ"));
    EXPECT_EQ(f.text(), "aaa");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
}

TEST(AutoFill, WithoutTheAutoFillBitNothingWraps) {
    EditorFixture f;
    set_fill(f.ed(), 10);
    f.type(euc("あいうえおかきくけこ") + "aaa bbb ccc ddd");
    EXPECT_EQ(f.text(), euc("あいうえおかきくけこ") + "aaa bbb ccc ddd");
}

TEST(AutoFill, APrefixAsWideAsTheColumnStillEnds) {
    // A prefix as wide as the fill column leaves no room on any line: each
    // space typed ends a line and the words go one to a line.
    EditorFixture f;
    auto_fill_on(f.ed());
    set_fill(f.ed(), 2, "> ");
    f.set_text("> ");
    f.type("\x05" "aa bb");
    EXPECT_EQ(f.text(), "> aa\n> bb");
}

TEST(AutoFill, TypedTextIsKeptAsTyped) {
    // Everything typed stays, in order, whatever the column and prefix, and
    // every new line begins with the prefix.
    const std::string typed = euc("今日は「晴れ」です。abc de、fgh ijk。あいう（え）おxyz (p) q, r.  s");
    for (int column = 1; column <= 80; ++column) {
        std::string prefix = column % 2 ? "> " : "";
        EditorFixture f;
        auto_fill_on(f.ed());
        set_fill(f.ed(), column, prefix);
        f.set_text(prefix);
        f.type("\x05" + typed);
        std::string squeezed, want;
        for (const std::string& line : buffer_lines(f.ed().cb())) {
            EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << "column " << column << ": " << utf8(line);
            for (char ch : line.substr(prefix.size()))
                if (ch != ' ') squeezed += ch;
        }
        for (char ch : typed)
            if (ch != ' ') want += ch;
        EXPECT_EQ(squeezed, want) << "column " << column;
    }
}

}  // namespace
}  // namespace qe::test
