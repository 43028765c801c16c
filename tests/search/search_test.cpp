// Plain search forward and backward, search-again, and query-replace.
#include <gtest/gtest.h>

#include "search/search_test_util.h"

namespace qe::test {
namespace {

const std::string ESC = "\x1b";
const std::string SEARCH = ESC + "s";
const std::string BACK = ESC + "r";
const std::string QUERY = ESC + "%";
const std::string AGAIN = ESC + "xsearch-again\r";

struct SearchCase {
    std::string text;
    int line, offset;
    std::string keys;
    std::pair<int, int> dot;
    int bells;
};

TEST(PlainSearch, FindsAndPlacesTheDot) {
    const std::string k2 = KANJI_A + KANJI_A;  // B0 A1 B0 A1
    const SearchCase cases[] = {
        {"one two two", 0, 0, SEARCH + "two\r", {0, 7}, 0},
        {"one two two", 0, 4, SEARCH + "two\r", {0, 7}, 0},       // a match may start at the dot
        {"one two two", 0, 11, BACK + "two\r", {0, 8}, 0},
        {"one two two", 0, 7, BACK + "two\r", {0, 4}, 0},          // and end at it going back
        {"one two two", 0, 6, BACK + "two\r", {0, 6}, 1},          // not after it
        {"xFoo foo", 0, 0, SEARCH + "fOO\r", {0, 4}, 0},           // letters in either case
        {"a\nab\nc", 0, 0, SEARCH + "b\x11\nc\r", {2, 1}, 0},     // a newline (C-q C-j) crosses lines
        {"ab\ncd", 0, 0, SEARCH + "b\x11\n\r", {1, 0}, 0},        // a line end: the next line's start
        {"ab\ncd", 1, 2, BACK + "b\x11\nc\r", {0, 1}, 0},
        {"ab\ncd", 0, 0, SEARCH + "d\x11\n\r", {0, 0}, 1},         // the last line has no line end
        {"abc", 0, 0, SEARCH + "abcd\r", {0, 0}, 1},
        // The second byte of one character and the first of the next never match.
        {k2, 0, 0, SEARCH + "\xA1\xB0\r", {0, 0}, 1},
        {k2, 0, 4, BACK + "\xA1\xB0\r", {0, 4}, 1},
        {k2, 0, 0, SEARCH + KANJI_A + "\r", {0, 2}, 0},
        {"x" + k2 + "\xA1", 0, 0, SEARCH + "\xA1\r", {0, 6}, 0},   // a lone byte after pairs
        // No match begins or ends inside a character, counted from the line
        // start, whichever way the search goes.
        {"xxab\xA4" "a", 0, 6, BACK + "ab\r", {0, 2}, 0},         // a lone first byte after the match
        {"a\xA4\xA2", 0, 3, BACK + "\xA2\r", {0, 3}, 1},       // a second byte is no start
        {"a\xA4\xA2", 0, 0, SEARCH + "\xA4\r", {0, 0}, 1},     // nor is a first byte an end
        {"\xA4\xA2\xA4", 0, 3, BACK + "\xA4\r", {0, 2}, 0},    // where it stands alone it is one
        {"\xA4" "ab", 0, 0, SEARCH + "a\r", {0, 0}, 1},           // "\xA4" "a" pairs
        {"\xA4" "ab", 0, 0, SEARCH + "b\r", {0, 3}, 0},
    };
    for (const SearchCase& c : cases) {
        EditorFixture f;
        f.set_text(c.text);
        set_dot(f.ed(), c.line, c.offset);
        f.type(c.keys);
        SCOPED_TRACE(c.keys + " on " + c.text);
        EXPECT_EQ(f.dot(), c.dot);
        EXPECT_EQ(f.bells(), c.bells);
    }
}

TEST(PlainSearch, BytesAboveAsciiAreNotFolded) {
    EditorFixture f;
    f.set_text("\xC1 \xE1");  // 0xC1 and 0xE1 differ by 0x20 as letters do
    f.type(SEARCH + "\xE1\r");
    EXPECT_EQ(f.dot(), std::make_pair(0, 3));
}

TEST(PlainSearch, PromptOffersTheLastPatternAsDefault) {
    EditorFixture f;
    f.set_text("abc abc abc");
    EXPECT_EQ(f.prompt_after(SEARCH), "Search:");
    f.type(SEARCH + "abc\r");
    // The cursor waits after the prompt's trailing space.
    int column = -1;
    f.ed().term.script_end = [&] {
        column = f.screen().cursor_col();
        return 7;
    };
    f.type(SEARCH);
    EXPECT_EQ(column, static_cast<int>(std::string("Search: (default abc) ").size()));
    f.ed().term.script_end = nullptr;
    EXPECT_EQ(f.prompt_after(SEARCH), "Search: (default abc)");
    f.type(SEARCH + "\r");  // empty reply: the same pattern again
    EXPECT_EQ(f.dot(), std::make_pair(0, 7));
    EXPECT_EQ(f.prompt_after(BACK), "Search backward: (default abc)");
}

TEST(PlainSearch, EmptyReplyWithoutPatternFails) {
    EditorFixture f;
    f.set_text("abc");
    f.type(SEARCH + "\r");
    EXPECT_EQ(f.bells(), 1);
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
}

TEST(PlainSearch, FailureNamesThePatternAndKeepsTheDot) {
    EditorFixture f;
    f.set_text("abc\ndef");
    set_dot(f.ed(), 1, 1);
    f.type(SEARCH + "zz\r");
    EXPECT_EQ(f.echo_line(), "Search failed: \"zz\"");
    EXPECT_EQ(f.dot(), std::make_pair(1, 1));
    EXPECT_EQ(f.bells(), 1);
}

TEST(SearchAgain, RepeatsTheLastSuccessfulDirection) {
    EditorFixture f;
    f.set_text("ab ab ab ab");
    f.type(AGAIN);
    EXPECT_EQ(f.echo_line(), "No last search");
    f.type(SEARCH + "ab\r" + AGAIN);
    EXPECT_EQ(f.dot(), std::make_pair(0, 5));
    f.type(BACK + "\r" + AGAIN);
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    // A failed search keeps the direction of the last one that succeeded.
    f.type(SEARCH + "zz\r");
    f.type(SEARCH + "ab\r");  // forward again
    f.type(BACK + "zz\r");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
    f.type(SEARCH + "ab\r" + AGAIN);  // the pattern stays "ab"
    EXPECT_EQ(f.dot(), std::make_pair(0, 8));
    f.type(AGAIN + AGAIN);
    EXPECT_EQ(f.echo_line(), "Search failed: \"ab\"");
}

TEST(QueryReplace, AnswersAndCase) {
    const TypedCase cases[] = {
        {"foo Foo FOO", 0, 0, QUERY + "foo\rbar\r!", "bar Bar BAR", "(3 replacements done)"},
        {"foo Foo FOO", 0, 0, ESC + "1" + QUERY + "foo\rbar\r!", "bar bar bar", "(3 replacements done)"},
        {"foo foo foo", 0, 0, QUERY + "foo\rbar\r \x7f ", "bar foo bar", "(2 replacements done)"},
        {"foo foo foo", 0, 0, QUERY + "foo\rbar\r\b.", "foo bar foo", "(1 replacement done)"},
        {"foo foo foo", 0, 0, QUERY + "foo\rbar\r \x1b", "bar foo foo", "(1 replacement done)"},
        {"foo foo", 0, 0, QUERY + "foo\rbar\r\x07", "foo foo", "(No replacements done)"},
        {"foo", 0, 0, QUERY + "zz\rbar\r", "foo", "(No replacements done)"},
        {"afooa", 0, 0, QUERY + "foo\r\r!", "aa", "(1 replacement done)"},         // an empty replacement
        {"aa aa", 0, 0, QUERY + "a\raa\r!", "aaaa aaaa", "(4 replacements done)"},  // never searched again
        {"ab\ncd ab", 0, 0, QUERY + "b\x11\nc\rX\r!", "aXd ab", "(1 replacement done)"},
    };
    for (const TypedCase& c : cases) run_typed_case(c);
}

TEST(QueryReplace, PromptsAndHelp) {
    EditorFixture f;
    f.set_text("foo");
    EXPECT_EQ(f.prompt_after(QUERY), "Query replace:");
    EXPECT_EQ(f.prompt_after(QUERY + "foo\r"), "Query replace foo with:");
    EXPECT_EQ(f.prompt_after(QUERY + "foo\rbar\r"), "Query replacing foo with bar:");
    set_dot(f.ed(), 0, 0);  // the quit left the dot after the match
    EXPECT_EQ(f.prompt_after(QUERY + "\rbar\rx"), "<SP> replace, [.] rep-end, <DEL> don't, [!] repl rest <ESC> quit");
    EXPECT_EQ(f.text(), "foo");
    EXPECT_EQ(f.prompt_after(QUERY), "Query replace: (default foo)");
}

TEST(QueryReplace, RefusesInReadOnlyBufferAndWhileDefiningAMacro) {
    EditorFixture f;
    f.set_text("foo");
    f.type("\x18(" + QUERY);
    EXPECT_EQ(f.echo_line(), "Can't query replace in macro");
    f.type("\x18)");
    f.type("\x18\x11" + QUERY);  // C-x C-q: read-only
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.text(), "foo");
}

TEST(QueryReplace, LineTooLongStopsAndKeepsWhatWasDone) {
    EditorFixture f;
    f.set_text("a\n" + std::string(LINE_MAX_BYTES - 5, 'b') + "a\na");
    f.type(QUERY + "a\rxxxxxxxxxx\r!");
    EXPECT_EQ(f.echo_line(), "Line too long");
    EXPECT_EQ(f.bells(), 1);
    const std::vector<std::string> lines = buffer_lines(f.ed().cb());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "xxxxxxxxxx");
    EXPECT_EQ(lines[1], std::string(LINE_MAX_BYTES - 5, 'b') + "a");
    EXPECT_EQ(lines[2], "a");
    EXPECT_EQ(f.dot(), std::make_pair(1, LINE_MAX_BYTES - 4));  // after the match that was refused
}

}  // namespace
}  // namespace qe::test
