// The regular-expression engine as the commands use it, and the commands:
// search, case folding, query replace with group references, and the line
// commands.
#include <gtest/gtest.h>

#include "search/search_test_util.h"
#include "search/regex_engine.h"

namespace qe::test {
namespace {

// Types ESC x, the name and Return. A command that wants a pattern is then at its prompt, so a
// test appends the answer with a Return of its own.
std::string run(const std::string& name) { return "\x1bx" + name + "\r"; }
const std::string RE_SEARCH = run("re-search-forward");
const std::string RE_BACK = run("re-search-backward");
const std::string RE_AGAIN = run("re-search-again");
const std::string RE_QUERY = run("query-replace-regexp");

struct SyntaxCase {
    const char* pattern;
    std::string text;
    int start;  // -1: no match
    // Both are byte offsets, with the end one past the match. It is not looked at when start is
    // -1.
    int end;
};

TEST(RegexEngine, Syntax) {
    // The row with \(a\|ab\)\(c\|bcd\) on "abcd" needs the alternatives weighed together: ab then
    // c ends at 3, a then bcd ends at 4, and the longer match is expected.
    const SyntaxCase cases[] = {
        {"a.c", "xabc", 1, 4},
        {"ab*c", "ac", 0, 2},
        {"ab+c", "ac", -1, 0},
        {"ab+c", "abbc", 0, 4},
        {"ab?c", "abc", 0, 3},
        {"[b-d]+", "abcde", 1, 4},
        {"[^a]", "aab", 2, 3},
        {"[]x]", "a]", 1, 2},
        {"^b", "ab", -1, 0},
        {"b$", "ab", 1, 2},
        {"a^b", "a^b", 0, 3},  // anchors only where they can be anchors
        {"a$b", "a$b", 0, 3},
        {"\\(ab\\)\\1", "xabab", 1, 5},
        {"a\\|b", "cb", 1, 2},
        {"\\`a", "ba", -1, 0},
        {"a\\'", "ba", 1, 2},
        {"a\\'", "ab", -1, 0},
        {"\\bfoo\\b", "afoo foo", 5, 8},
        {"\\Boo", "foo", 1, 3},
        {"\\<f", "of f", 3, 4},
        {"o\\>", "foo x", 2, 3},
        {"\\w+", "$ab1_c", 1, 4},        // letters and digits only
        {"\\w", "\xB0\xA1" "a", 0, 2},   // a 2-byte character is a word character
        {"\\W", "ab_", 2, 3},
        {"[\\w]+", "w\\", 0, 2},          // a backslash in a byte set is itself
        {"a\\{2\\}", "a{2}", 0, 4},      // no intervals: an escaped byte is itself
        {"[[:alpha:]]", "x:]", 1, 3},    // no classes: a set, then "]"
        {".", "\xB0\xA1", 0, 2},         // a whole 2-byte character
        {"x.", "x\xA4\xA2\xA4\xA4", 0, 3},   // characters, not bytes
        {"[^x]", "x\xA4\xA2", 1, 3},
        {"\\W", "a\xA4\xA2 ", 3, 4},
        {"[\xA4\xA2\xA4\xA4]+", "\xA4\xA4\xA4\xA2\xA4\xA6", 0, 4},  // a set of two characters
        {"[\xA4\xA2-\xA4\xA6]+", "\xA4\xA4\xA4\xA6\xA4\xA7", 0, 4},  // a range by character
        {"\xA4\xA2+", "\xA4\xA2\xA4\xA2", 0, 4},  // a 2-byte character is one item
        {"\xA2\xA4", "\xA4\xA2\xA4\xA2", -1, 0},  // never across a character's halves
        {"\\bfoo", "_foo", 1, 4},             // "_" is no word character
        {"a\\>", "a\xA4\xA2", -1, 0},        // a 2-byte character is one
        {"a\\|ab", "xab", 1, 3},               // the longest of the leftmost matches
        {"\\(a\\|ab\\)\\(c\\|bcd\\)", "abcd", 0, 4},
        {"\\s\\n", "sn", 0, 2},              // an escaped letter is itself
        {"a+++++++++++++++++++++++++", "baa", 1, 3},
        {"ABC", "xabc", 1, 4},           // case folding is on
        {"[a-c]+", "ABC", 0, 3},
    };
    EditorFixture f;
    // case_fold is not set here: the last two rows pass only with the fixture's default, folding
    // on.
    RegexState& rs = f.ed().search.regex;
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
        f.set_text(c.text);
        ASSERT_EQ(regex_compile(rs, c.pattern), nullptr);
        const Line* lp = line_at(f.ed().cb(), 0);
        bool found = regex_search_line(rs, lp, 0, lp->used) == RegexMatch::Found;
        EXPECT_EQ(found, c.start >= 0);
        if (found && c.start >= 0) {
            EXPECT_EQ(rs.starts[0], c.start);
            EXPECT_EQ(rs.ends[0], c.end);
        }
    }
}

TEST(RegexEngine, CompileErrors) {
    // Nine groups left open. Two more make eleven open at once, which is refused; one more makes
    // ten, which compiles even behind an earlier group that is already closed. The limit is thus
    // on open groups, not on how many the pattern has.
    const std::string nine = "\\(\\(\\(\\(\\(\\(\\(\\(\\(";
    const std::pair<std::string, const char*> cases[] = {
        {"\\(a", "Unmatched \\("},
        {"a\\)", "Unmatched \\)"},
        {"[ab", "Premature end of regular expression"},
        {"a\\", "Invalid regular expression"},
        {"\\(a\\)\\2", "Invalid regular expression"},
        {nine + "\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", "Nesting too deep"},
        {"\\(a\\)" + nine + "\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", nullptr},  // ten open at most
    };
    EditorFixture f;
    for (const auto& [pattern, message] : cases) {
        SCOPED_TRACE(pattern);
        const char* got = regex_compile(f.ed().search.regex, pattern.c_str());
        // A null message in the table means that the pattern must compile, for which regex_compile
        // returns null. Otherwise the message is compared by its text.
        if (message) EXPECT_STREQ(got, message);
        else EXPECT_EQ(got, nullptr);
    }
}

TEST(RegexSearch, ForwardBackwardAndAgain) {
    EditorFixture f;
    f.set_text("foo foo\nbar foo\nfoo");
    set_dot(f.ed(), 0, 1);
    f.type(RE_AGAIN);
    EXPECT_EQ(f.echo_line(), "No last search");
    f.type(RE_SEARCH + "^foo\r");  // not the line the dot is in
    EXPECT_EQ(f.dot(), std::make_pair(2, 3));
    EXPECT_EQ(f.prompt_after(RE_SEARCH), "RE Search: (default ^foo)");
    f.type(RE_BACK + "o+\r");  // the match starts before the dot and ends after it
    EXPECT_EQ(f.dot(), std::make_pair(2, 2));
    // The repeat keeps the last direction. From offset 2 the nearest start before the dot is 1, so
    // "oo" from 1 to 3 matches although it reaches past the dot.
    f.type(RE_AGAIN);
    EXPECT_EQ(f.dot(), std::make_pair(2, 1));
    f.type(RE_BACK + "f\\(o\\)o\r" + RE_AGAIN);
    EXPECT_EQ(f.dot(), std::make_pair(1, 4));
    // The empty answer takes the default pattern and turns the direction to forward: first the foo
    // under the dot, which ends at (1, 7), then the one that ends at (2, 3). Nothing is left for
    // the next repeat.
    f.type(RE_SEARCH + "\r" + RE_AGAIN);
    EXPECT_EQ(f.dot(), std::make_pair(2, 3));
    f.type(RE_AGAIN);
    EXPECT_EQ(f.echo_line(), "Search failed: \"f\\(o\\)o\"");
    EXPECT_EQ(f.dot(), std::make_pair(2, 3));
}

TEST(RegexSearch, TooBigAndQuit) {
    EditorFixture f;
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n";
    f.set_text(lines + "b");
    RegexState& rs = f.ed().search.regex;
    // Lowered so that the search below runs into it: thirty a's can be split into a and aa in a
    // great many ways, and no split is followed by [^a].
    rs.retry_limit = 1000;
    f.type(RE_SEARCH + "\\(a\\|aa\\)*[^a]\r");
    EXPECT_EQ(f.echo_line(), "Regular expression too big");
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    // The empty answer takes the default, so a pattern that proved too big while searching is
    // still kept, unlike one that fails to compile.
    f.type(run("count-matches") + "\r");
    EXPECT_EQ(f.echo_line(), "Regular expression too big");
    f.type(RE_QUERY + "\rx\r");
    EXPECT_EQ(f.echo_line(), "Regular expression too big");
    EXPECT_EQ(f.text(), lines + "b");
    // C-g typed during a long search ends it; the dot stays.
    f.type(RE_SEARCH + "c\r\x07");
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
    // The C-g also drops the last search, so the repeat has nothing to go on.
    f.type(RE_AGAIN);
    EXPECT_EQ(f.echo_line(), "No last search");
    // The same within one long line searched backward.
    f.set_text(std::string(30000, 'a'));
    set_dot(f.ed(), 0, 30000);
    int bells = f.bells();
    f.type(RE_BACK + "b\r\x07");
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_EQ(f.bells(), bells + 1);  // the search took the C-g: no failure and no second command
    EXPECT_EQ(f.dot(), std::make_pair(0, 30000));
}

TEST(RegexSearch, CompileErrorDropsTheDefault) {
    EditorFixture f;
    f.set_text("abc");
    f.type(RE_SEARCH + "b\r");
    // The failed compile drops the good pattern b as well. The empty answer further down then
    // finds no default, and the dot stays at (0, 2), where this first search left it.
    f.type(RE_SEARCH + "\\(b\r");
    EXPECT_EQ(f.echo_line(), "Regex Error: Unmatched \\(");
    EXPECT_EQ(f.prompt_after(RE_SEARCH), "RE Search:");
    f.type(RE_SEARCH + "\r");
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
}

TEST(RegexSearch, CaseFoldSwitch) {
    EditorFixture f;
    f.set_text("ABC abc");
    f.type(RE_SEARCH + "abc\r");
    EXPECT_EQ(f.dot(), std::make_pair(0, 3));
    set_dot(f.ed(), 0, 0);
    // ESC 1 gives the command an argument, which turns folding off; without one it turns folding
    // on. The switch also drops the default pattern, as the bare prompt shows.
    f.type("\x1b" "1" + run("set-case-fold-search"));
    EXPECT_EQ(f.echo_line(), "Case-fold-search unset");
    EXPECT_EQ(f.prompt_after(RE_SEARCH), "RE Search:");
    f.type(RE_SEARCH + "abc\r");
    EXPECT_EQ(f.dot(), std::make_pair(0, 7));
    f.type(run("set-case-fold-search"));
    EXPECT_EQ(f.echo_line(), "Case-fold-search set");
    // With folding on again both words match, and the search back from offset 7 takes the nearer
    // one, at 4.
    f.type(RE_BACK + "abc\r");
    EXPECT_EQ(f.dot(), std::make_pair(0, 4));
}

TEST(QueryReplaceRegexp, GroupsAnswersAndCase) {
    // Nine \0 of thirty bytes each make 270, over the limit of 255, so that row expects the text
    // unchanged.
    const std::string long_text = std::string(30, 'a');
    // In the row of four a's DEL passes the first, a space replaces the second, C-h asks again, a
    // space replaces the third and "`" ends the query before the fourth. With x* on "xab" the x
    // becomes "-", no empty match follows directly behind it, and the next one is before b, which
    // gives "-a-b". A replacement follows the case of the match unless the command has an
    // argument.
    const TypedCase cases[] = {
        {"ab xab", 0, 0, RE_QUERY + "\\(a\\)\\(b\\)\r\\2\\1\r!", "ba xba", "(2 replacements done)"},
        {"ab", 0, 0, RE_QUERY + "a\\(b\\)\r<\\0|\\1|\\\\|\\x\\>\r ", "<ab|b|\\|x>", "(1 replacement done)"},
        {"ab", 0, 0, RE_QUERY + "a\\(b\\)\\|z\\(q\\)\r[\\2]\r ", "[]", "(1 replacement done)"},  // a group that took no part
        {"ab", 0, 0, RE_QUERY + "\\(a\\)\r\\10\r ", "ab", "", 1},                          // no group ten
        {"ab", 0, 0, RE_QUERY + "\\(a\\)\r\\1\\\r ", "ab", "(1 replacement done)"},        // a last backslash is dropped
        {long_text, 0, 0, RE_QUERY + "a+\r\\0\\0\\0\\0\\0\\0\\0\\0\\0\r ",
         long_text, "", 1},                                                            // over 255 bytes
        {"ab", 0, 0, RE_QUERY + "a+\r\\0\\0\\0\\0\\0\\0\\0\\0\r ", "aaaaaaaab", "(1 replacement done)"},
        {"Foo FOO", 0, 0, RE_QUERY + "foo\rbar\r!", "Bar BAR", "(2 replacements done)"},
        {"Foo FOO", 0, 0, "\x1b" "1" + RE_QUERY + "foo\rbar\r!", "bar bar", "(2 replacements done)"},
        {"a a a a", 0, 0, RE_QUERY + "a\rb\r\x7f \x08 `", "a b b a", "(2 replacements done)"},  // C-h only asks again
        {"a a", 0, 0, RE_QUERY + "a\rb\r\x1b", "a a", "(No replacements done)"},
        {"ab\ncd", 0, 0, RE_QUERY + "^\r> \r!", "> ab\n> cd", "(2 replacements done)"},
        {"ab", 0, 0, RE_QUERY + "x*\r-\r!", "-a-b", "(2 replacements done)"},     // empty matches, once a place
        {"ab", 0, 0, RE_QUERY + "x*\r\r!", "ab", "(2 replacements done)"},
        {"ab", 0, 0, RE_QUERY + "x*\r-\r\x7f\x7f", "ab", "(No replacements done)"},
        {"xab", 0, 0, RE_QUERY + "x*\r-\r!", "-a-b", "(2 replacements done)"},
        {"x\xA4\xA2", 0, 0, RE_QUERY + "x.\ry\r!", "y", "(1 replacement done)"},
        {"x\xA4\xA2\xA4\xA4", 0, 0, RE_QUERY + "\\(.\\)\\(.\\)\r\\2\\1\r.", "\xA4\xA2x\xA4\xA4",
         "(1 replacement done)"},
        {"\xA4\xA2\xA4\xA4", 0, 0, RE_QUERY + "x*\r-\r!", "-\xA4\xA2-\xA4\xA4", "(2 replacements done)"},
    };
    for (const TypedCase& c : cases) run_typed_case(c);
}

TEST(QueryReplaceRegexp, CaseKeptWhenFoldingIsOff) {
    EditorFixture f;
    f.set_text("Foo foo");
    // With folding on, Foo would turn into Bar and foo would match too. With it off the
    // replacement goes in as typed and only the exact word is found.
    f.type("\x1b" "1" + run("set-case-fold-search") + RE_QUERY + "Foo\rbar\r!");
    EXPECT_EQ(f.text(), "bar foo");
}

TEST(QueryReplaceRegexp, PromptsAndHelp) {
    EditorFixture f;
    f.set_text("ab");
    EXPECT_EQ(f.prompt_after(RE_QUERY), "RE Query replace:");
    EXPECT_EQ(f.prompt_after(RE_QUERY + "b\r"), "Query replace b with:");
    // The call before made b the default, so the empty answer stands for it.
    EXPECT_EQ(f.prompt_after(RE_QUERY + "\rc\r"), "Query replacing b with c:");
    // The query looks from the dot on, so the dot goes back before the b to leave a match to ask
    // about.
    set_dot(f.ed(), 0, 0);
    EXPECT_EQ(f.prompt_after(RE_QUERY + "\rc\r\x08"), "<SP> replace, [.] rep-end, <DEL> don't, [!] repl rest <ESC> quit");
}

TEST(QueryReplaceRegexp, RunsWhileAMacroIsDefined) {
    EditorFixture f;
    f.set_text("ab");
    // C-x ( opens a macro that is still being defined when the query runs, and the query must take
    // its answers from the keys all the same.
    f.type("\x18(" + RE_QUERY + "b\rc\r!");
    EXPECT_EQ(f.text(), "ac");
    EXPECT_EQ(f.echo_line(), "(1 replacement done)");
}

TEST(LineCommands, DeleteAndCount) {
    const std::string flush = run("delete-matching-lines");
    const std::string keep = run("delete-non-matching-lines");
    const std::string count = run("count-matches");
    const std::string count_not = run("count-non-matches");
    // A dot at the end of a line leaves that line out, for counting as for deleting. In the x* row
    // the dot is at the end of "b", so only "ab" is counted, although x* matches any line.
    const TypedCase cases[] = {
        {"ax\nb\nxc\nd", 0, 0, flush + "x\r", "b\nd", "2 line(s) deleted"},
        {"ax\nb\nxc\nd", 0, 1, flush + "x\r", "b\nd", "2 line(s) deleted"},  // the dot line as a whole
        {"ax\nb\nxc\nd", 0, 2, flush + "x\r", "ax\nb\nd", "1 line(s) deleted"},  // from the end: the next line
        {"ax\nb\nxc", 0, 0, flush + "x\r", "b\n", "", 1},  // the last line's text goes, an empty line stays
        {"ax\nb\nxc\nd", 0, 0, keep + "x\r", "ax\nxc\n", "", 1},
        {"ax\nb\nxc\nd", 0, 0, keep + "[xd]\r", "ax\nxc\nd", "1 line(s) deleted"},
        {"ax\nb\nd", 0, 0, flush + "q\r", "ax\nb\nd", "0 line(s) deleted"},
        {"a\n\nb\nab", 0, 0, count + "a\r", "a\n\nb\nab", "Number of lines matching: 2"},
        {"a\n\nb\nab", 0, 0, count_not + ".\r", "a\n\nb\nab", "Number of lines not matching: 1"},
        {"a\n\nb\nab", 2, 1, count + "x*\r", "a\n\nb\nab", "Number of lines matching: 1"},
        {"a", 0, 0, count + "\\(\r", "a", "Regex Error: Unmatched \\(", 1},
    };
    for (const TypedCase& c : cases) run_typed_case(c);
}

TEST(LineCommands, PromptsAndReadOnly) {
    EditorFixture f;
    f.set_text("ax\nb");
    EXPECT_EQ(f.prompt_after(run("delete-matching-lines")), "Flush lines (containing match for regexp):");
    EXPECT_EQ(f.prompt_after(run("delete-non-matching-lines")), "Keep lines (containing match for regexp):");
    EXPECT_EQ(f.prompt_after(run("count-matches")), "Count lines (matching regexp):");
    EXPECT_EQ(f.prompt_after(run("count-non-matches")), "Count lines (not matching regexp):");
    // C-x C-q makes the buffer read-only. The x typed here becomes the default although the delete
    // is refused, and the count below uses it for its empty answer: of the two lines, ax matches.
    f.type("\x18\x11" + run("delete-matching-lines") + "x\r");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.text(), "ax\nb");
    f.type(run("count-matches") + "\r");  // counting reads only
    EXPECT_EQ(f.echo_line(), "Number of lines matching: 1");
    // No pattern is typed here: the query refuses a read-only buffer before it asks for one.
    f.type(RE_QUERY);
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
}

}  // namespace
}  // namespace qe::test
