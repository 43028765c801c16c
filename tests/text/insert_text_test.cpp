#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "support/editor_fixture.h"
#include "text/line.h"
#include "text/undo_history.h"
#include "text_test_util.h"

namespace qe::test {
namespace {

// Everything the insertion must leave as the byte-by-byte insertion does:
// the text and every window's top line, dot and mark.
std::string state(Editor& ed) {
    std::string s;
    for (const Line* lp = ed.cb()->header->fwd; lp != ed.cb()->header; lp = lp->fwd) s += line_text(lp) + "\n";
    return s + "|" + window_places(ed);
}

struct Case {
    const char* buffer;
    int line, offset;  // the dot; line == lines of the buffer: the end
    std::string text;
};

// Sets up the buffer with a second window whose dot stands at `other` bytes
// from the insertion point (on the same line) and whose mark stands at it,
// and the current window's mark before it.
void set_up(EditorFixture& f, const Case& c, int other) {
    Editor& ed = f.ed();
    f.set_text(c.buffer);
    ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);
    Window* cur = ed.cw();
    Window* second = cur->next;
    Line* lp = line_at(ed.cb(), c.line);
    int used = lp == ed.cb()->header ? 0 : lp->used();
    int at = std::min(std::max(c.offset + other, 0), used);
    for (Window* wp : {cur, second}) {
        wp->top_line = lp;
        wp->top_row_offset = 0;
    }
    set_dot(cur, lp, c.offset);
    set_mark(cur, lp, std::max(c.offset - 1, 0));
    set_dot(second, lp, at);
    set_mark(second, lp, c.offset);
    undo_command_start(ed);
}

void insert_bytewise(Editor& ed, const std::string& text) {
    for (char ch : text) {
        int s = ch == '\n' ? split_line(ed) : linsert(ed, 1, static_cast<unsigned char>(ch));
        ASSERT_EQ(s, TRUE);
    }
}

TEST(InsertText, LeavesTextAndPositionsAsByteByByteInsertion) {
    const std::vector<Case> cases = {
        {"abcdef", 0, 3, "XY"},        {"abcdef", 0, 3, "X\nY"},     {"abcdef", 0, 3, "\nY"},
        {"abcdef", 0, 3, "X\n"},       {"abcdef", 0, 3, "\n\n"},     {"abcdef", 0, 0, "\nX\n\nY"},
        {"abcdef", 0, 6, "X\nY\nZ"},   {"abcdef", 0, 0, "\n"},       {"ab\ncd", 1, 1, "\n\nXY\n"},
        {"ab\ncd", 2, 0, "XY"},        {"ab\ncd", 2, 0, "X\nY"},     {"ab\ncd", 2, 0, "\n"},
        {"ab\ncd", 2, 0, "\n\nX"},     {"ab\ncd", 2, 0, "X\n"},      {"", 0, 0, "one\ntwo\n"},
        {"", 0, 0, "\n\n"},            {"abcdefghijklmn", 0, 7, std::string(40, 'q')},
        {"abcdefghijklmn", 0, 7, "a longer first part\nand a second"},
    };
    for (const Case& c : cases) {
        for (int other : {-1, 0, 1}) {
            EditorFixture bytewise;
            set_up(bytewise, c, other);
            insert_bytewise(bytewise.ed(), c.text);
            EditorFixture whole;
            set_up(whole, c, other);
            ASSERT_EQ(insert_text(whole.ed(), reinterpret_cast<const unsigned char*>(c.text.data()), static_cast<long>(c.text.size())), TRUE);
            EXPECT_EQ(state(whole.ed()), state(bytewise.ed())) << c.buffer << " @" << c.line << ":" << c.offset << " +"
                                                               << c.text << " other " << other;

            // One undo step gives the old text back.
            EXPECT_EQ(undo_steps(whole.ed(), 1), TRUE);
            EXPECT_EQ(whole.text(), c.buffer) << c.text;
        }
    }
}

TEST(InsertText, AnInsertionThatMakesATooLongLineIsRefusedWhole) {
    EditorFixture f;
    Editor& ed = f.ed();
    f.set_text("ab\ncd");
    set_dot(ed.cw(), line_at(ed.cb(), 0), 1);
    // The last piece and the rest of the line ("b") pass the limit together.
    ed.line_store.line_max = TEST_LINE_LIMIT;
    std::string text = "x\n" + std::string(TEST_LINE_LIMIT, 'y');
    EXPECT_EQ(insert_text(ed, reinterpret_cast<const unsigned char*>(text.data()), static_cast<long>(text.size())), FALSE);
    EXPECT_EQ(f.echo_line(), "Line too long");
    EXPECT_TRUE(f.text() == "ab\ncd");
    EXPECT_EQ(ed.cw()->dot_offset, 1);
    EXPECT_FALSE(ed.cb()->changed());
}

}  // namespace
}  // namespace qe::test
