// A deletion across line ends is made as one change; it must leave the
// text, the kill buffer, every window's places and the undo history as the
// deletion made a line at a time does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "support/editor_fixture.h"
#include "text/kill_buffer.h"
#include "text/line.h"
#include "text/undo_history.h"
#include "text_test_util.h"

namespace qe::test {
namespace {

// The text, the kill buffer, the changed bit and every window's top line,
// dot and mark.
std::string state(Editor& ed) {
    return buffer_text(ed.cb()) + "|" + kill_text(ed) + "|" + (ed.cb()->changed() ? "changed" : "clean") + "|" +
           window_places(ed);
}

struct Case {
    const char* what;
    std::string text;
    int line, offset;  // the dot
    long n;
    int direction;
    const char* kill_before;  // empty: the kill buffer starts empty
    std::string after;  // the text the deletion leaves
    int status;
};

const std::string PAIRS = "ab\n\xA4\xA2\xA4\xA2x\ncd";
const std::string MANY = "one\ntwo\nthree\nfour\nfive\nsix";

const Case cases[] = {
    {"one line end, append", "abc\ndef\nghi", 0, 1, 4, 1, "Z", "aef\nghi", TRUE},
    {"one line end, prepend", "abc\ndef\nghi", 0, 1, 4, 2, "Z", "aef\nghi", TRUE},
    {"prepend into nothing appends", "abc\ndef\nghi", 0, 1, 4, 2, "", "aef\nghi", TRUE},
    {"no kill", "abc\ndef\nghi", 0, 1, 4, 0, "Z", "aef\nghi", TRUE},
    {"the line end alone", "abc\ndef\nghi", 0, 3, 1, 1, "", "abcdef\nghi", TRUE},
    {"two line ends, ending after one", "abc\ndef\nghi", 0, 1, 7, 1, "", "aghi", TRUE},
    {"two line ends, prepend", "abc\ndef\nghi", 1, 0, 6, 2, "Z", "abc\ni", TRUE},
    {"ending at a line's end", "abc\ndef\nghi", 0, 2, 5, 1, "", "ab\nghi", TRUE},
    {"many lines", MANY, 1, 1, 17, 1, "Z", "one\nte\nsix", TRUE},
    {"many lines, prepend", MANY, 0, 2, 20, 2, "Z", "one\nsix", TRUE},
    {"from the start to the end", MANY, 0, 0, static_cast<long>(MANY.size()), 1, "", "", TRUE},
    {"past the end", MANY, 3, 2, 100, 1, "Z", "one\ntwo\nthree\nfo", FALSE},
    {"past the end, prepend", MANY, 3, 2, 100, 2, "Z", "one\ntwo\nthree\nfo", FALSE},
    {"the last line end", MANY, 4, 4, 4, 1, "", "one\ntwo\nthree\nfour\nfive", TRUE},
    {"ending inside a pair takes it whole", PAIRS, 0, 1, 3, 1, "", "a\xA4\xA2x\ncd", TRUE},
    {"ending after a pair", PAIRS, 0, 1, 4, 2, "Z", "a\xA4\xA2x\ncd", TRUE},
    {"ending inside the second pair", PAIRS, 0, 0, 6, 1, "", "x\ncd", TRUE},
    {"a tail longer than the first line holds", "ab\n" + std::string(60, 'c') + "\nd", 0, 1, 4,
     1, "", "a" + std::string(58, 'c') + "\nd", TRUE},
};

// The current window's mark and a second window's dot, mark and top line
// stand at `other`; a third window on another buffer looks on.
void set_up(EditorFixture& f, const Case& c, std::pair<int, int> other) {
    Editor& ed = f.ed();
    f.set_text(c.text);
    kill_clear(ed);
    for (const char* k = c.kill_before; *k; ++k) ASSERT_EQ(kinsert(ed, *k, 1), TRUE);
    ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);
    ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);
    Window* cur = ed.cw();
    Window* second = cur->next;
    Window* third = second->next;
    show_buffer(ed, buffer_find(ed, "elsewhere", true), third, 0);
    Buffer* bp = ed.cb();
    Line* at = line_at(bp, other.first);
    set_mark(cur, at, other.second);
    set_dot(second, at, other.second);
    set_mark(second, line_at(bp, other.first), std::max(other.second - 1, 0));
    second->top_line = at;
    second->top_row_offset = 0;
    set_dot(cur, line_at(bp, c.line), c.offset);
    undo_command_start(ed);
}

// Every place in the text, the end of the buffer included.
std::vector<std::pair<int, int>> places(const std::string& text) {
    std::vector<std::pair<int, int>> v;
    int line = 0, offset = 0;
    for (char ch : text) {
        v.emplace_back(line, offset);
        if (ch == '\n') ++line, offset = 0;
        else ++offset;
    }
    v.emplace_back(line, offset);
    v.emplace_back(line + 1, 0);
    return v;
}

TEST(DeleteLines, LeavesWhatTheDeletionALineAtATimeLeaves) {
    for (const Case& c : cases) {
        for (auto other : places(c.text)) {
            SCOPED_TRACE(std::string(c.what) + " other at " + std::to_string(other.first) + ":" +
                         std::to_string(other.second));
            EditorFixture each;
            set_up(each, c, other);
            EditorFixture whole;
            set_up(whole, c, other);
            ASSERT_EQ(ldelete_each_line(each.ed(), c.n, c.direction), c.status);
            ASSERT_EQ(ldelete(whole.ed(), c.n, c.direction), c.status);
            EXPECT_EQ(whole.text(), c.after);
            EXPECT_EQ(state(whole.ed()), state(each.ed()));
            auto walked = [&] {
                long bytes = 0;
                for (const Line* lp = whole.ed().cb()->header->fwd; lp != whole.ed().cb()->header; lp = lp->fwd)
                    bytes += lp->used() + 1;
                return bytes;
            };
            EXPECT_EQ(whole.ed().cb()->text_bytes, walked()) << "the kept text length";

            // One undo gives back the text, and the same places either way.
            for (EditorFixture* f : {&each, &whole}) {
                undo_command_end(f->ed(), false);
                undo_command_start(f->ed());
                ASSERT_EQ(undo_steps(f->ed(), 1), TRUE);
                undo_command_end(f->ed(), true);
            }
            EXPECT_EQ(whole.text(), c.text);
            EXPECT_EQ(state(whole.ed()), state(each.ed()));
            EXPECT_EQ(whole.ed().cb()->text_bytes, walked()) << "the kept text length, undone";
            EXPECT_EQ(whole.dot(), std::make_pair(c.line, c.offset));
            EXPECT_FALSE(whole.ed().cb()->changed());
        }
    }
}

TEST(DeleteLines, ARefusedDeletionChangesNothing) {
    EditorFixture f;
    Editor& ed = f.ed();
    ed.line_store.line_max = TEST_LINE_LIMIT;
    // The head of the first line and the tail of the last pass the limit together.
    std::string text = std::string(TEST_LINE_LIMIT - 100, 'a') + "\nb\n" + std::string(200, 'c');
    f.set_text(text);
    kill_clear(ed);
    ASSERT_EQ(kinsert(ed, 'Z', 1), TRUE);
    set_dot(ed.cw(), line_at(ed.cb(), 0), TEST_LINE_LIMIT - 100);
    undo_command_start(ed);
    EXPECT_EQ(ldelete(ed, 3, 1), FALSE);
    EXPECT_EQ(f.echo_line(), "Line too long");
    EXPECT_TRUE(f.text() == text);
    EXPECT_EQ(kill_text(ed), "Z");
    EXPECT_FALSE(ed.cb()->changed());
    EXPECT_EQ(f.dot(), std::make_pair(0, TEST_LINE_LIMIT - 100));
}

}  // namespace
}  // namespace qe::test
