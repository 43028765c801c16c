// C mode: the indentation computed from the text above, the electric keys,
// the newline that indents, the settings and their listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/c_mode.h"
#include "commands/command_test_util.h"
#include "commands/modes.h"
#include "files/file_fixture.h"

namespace qe::test {
namespace {

// A buffer in C mode holding text, the dot at (line, offset).
void c_buffer(EditorFixture& f, const std::string& text, int line, int offset) {
    // The text goes in first because the dot is placed on one of its lines. The mode comes last,
    // so keys typed afterwards reach the C mode commands.
    f.set_text(text);
    set_dot(f.ed(), line, offset);
    change_mode(f.ed(), 0, 1, "C");
}

// Runs a command by name through M-x. Putting count(n) in front gives it a numeric argument, which
// the setting commands take as the value without prompting.
std::string mx(const std::string& name) { return "\x1bx" + name + "\r"; }

// Reads line n, counted from 0, as a plain string so that its leading tabs and spaces can be
// compared exactly.
std::string line_of(EditorFixture& f, int n) { return line_text(line_at(f.ed().cb(), n)); }

// Each case places the dot at the start of the last line and types one TAB, so the result depends
// on the lines above and on the text of that line, not on where the dot was.
TEST(CIndent, TabReindentsTheLineFromTheTextAbove) {
    struct Case {
        const char* what;
        std::string text;  // the last line is re-indented
        std::string expected;
    };
    // With the default settings a brace adds 2 columns and an unfinished statement 2 more: in "one
    // unterminated line" that is 0 + 2 + 2 = 4, and a second unfinished line makes it 6. A label
    // takes 2 off, giving 2 - 2 = 0. After an open parenthesis at column 3 the text lines up at
    // column 4, and after a bracket at column 5 at column 6. The tabbed while stands at column 10,
    // so its body goes to 12, written as a tab and four spaces.
    const Case cases[] = {
        {"inside braces", "if (x) {\nfoo", "  foo"},
        {"a closing brace", "if (x) {\n  foo;\n    }", "}"},
        {"after a closed block", "{\n  if (a) {\n    b;\n  }\n      c", "  c"},
        {"one unterminated line", "{\n  if (a)\nx", "    x"},
        {"two unterminated lines", "{\n  if (a)\n    if (b)\nx", "      x"},
        {"a terminated line ends the count", "{\n  if (a)\n    b;\n        c", "  c"},
        {"blank lines do not count", "{\n  if (a)\n\n\t\nx", "    x"},
        {"a label", "{\n    case 1:", "case 1:"},
        {"a colon inside a literal", "{\ns = \":\";", "  s = \":\";"},
        {"a preprocessor line", "{\n    #define X 1", "#define X 1"},
        {"an open parenthesis", "  f(a,\nb", "    b"},
        {"an open bracket", "x = a[1 +\nb", "      b"},
        {"the brace's own indentation", "\t  while (x) {\ny", "\t    y"},
        {"a comment is skipped", "{\n  a; /* { ( */\nb", "  b"},
        {"so is a literal", "{\n  s = \"{(\";\nb", "  b"},
        {"an escaped quote inside a literal", "{\n  c = '\\'';\nb", "  b"},
        {"an escaped quote in a string", "{\n  s = \"a\\\"(\";\nb", "  b"},
        {"an escaped backslash", "{\n  s = \"\\\\\";\nb", "  b"},
        {"an unterminated comment", "  /* a comment\nmore", "   more"},
        {"no enclosing bracket", "int x;\n    y", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFixture f;
        // Lines are numbered from 0, so the number of newlines is also the index of the last line.
        int last = static_cast<int>(std::count(c.text.begin(), c.text.end(), '\n'));
        c_buffer(f, c.text, last, 0);
        f.type("\t");
        EXPECT_EQ(line_of(f, last), c.expected);
        EXPECT_EQ(f.bells(), 0);
    }
}

TEST(CIndent, TheDotKeepsItsPlaceInTheText) {
    struct Case {
        int offset;
        int expected;
    };
    // "      foo" re-indented to 2: inside the old blanks the dot goes to the
    // first non-blank, in the text it stays on its character.
    for (Case c : {Case{0, 2}, Case{3, 2}, Case{6, 2}, Case{8, 4}, Case{9, 5}}) {
        EditorFixture f;
        c_buffer(f, "{\n      foo", 1, c.offset);
        f.type("\t");
        // Four blanks go away, so an offset in the text drops by 4: 8 becomes 4, and 9, the end of
        // the line, becomes 5. Offsets 0 and 3 lie in the old blanks and both land on 2.
        EXPECT_EQ(f.dot(), std::make_pair(1, c.expected)) << c.offset;
    }
}

// The value -1 tells "no enclosing bracket" apart from a real column 0. TAB treats the two alike
// and puts the line at column 0, which in an empty buffer means inserting nothing.
TEST(CIndent, NoEnclosingBracketGivesMinusOneAndColumnZero) {
    EditorFixture f;
    c_buffer(f, "x;\n   y", 1, 0);
    EXPECT_EQ(c_indentation(f.ed()), -1);
    f.set_text("");
    EXPECT_EQ(c_indentation(f.ed()), -1);
    f.type("\t");
    EXPECT_EQ(f.text(), "");
}

TEST(CIndent, TheSettingsShapeTheColumn) {
    struct Case {
        std::string settings;
        std::string text;
        std::string expected;
    };
    // The imaginary offset counts when other text precedes the brace on its line: "if (a) {" gives
    // 0 + 3 + 2 = 5, while a brace that starts its line at column 2 gives plain 2 + 2 = 4. A label
    // offset of -4 under that same brace gives 4 - 4 = 0. A continued offset of 8 gives 2 + 8 =
    // 10, written as a tab and two spaces.
    const Case cases[] = {
        {count(4) + mx("set-c-indent-level"), "{\nx", "    x"},
        {count(3) + mx("set-c-brace-imaginary-offset"), "if (a) {\nx", "     x"},
        {count(3) + mx("set-c-brace-imaginary-offset"), "  {\nx", "    x"},  // the brace starts its line
        {"\x1b-4" + mx("set-c-label-offset"), "  {\n default:", "default:"},
        {count(8) + mx("set-c-continued-statement-offset"), "{\n  if (a)\nx", "\t  x"},
        // Kept and listed, not used.
        {count(9) + mx("set-c-brace-offset") + count(9) + mx("set-c-argdecl-indent") + count(9) +
             mx("set-c-continued-brace-offset"),
         "{\n  if (a)\n{", "    {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + c.text);
        EditorFixture f;
        int last = static_cast<int>(std::count(c.text.begin(), c.text.end(), '\n'));
        c_buffer(f, c.text, last, 0);
        // The settings are typed after C mode is on and before the TAB, and the M-x commands leave
        // the dot on the line to be indented.
        f.type(c.settings + "\t");
        EXPECT_EQ(line_of(f, last), c.expected);
    }
}

TEST(CIndent, HugeSettingsGiveAColumnTooWideForALine) {
    EditorFixture f;
    c_buffer(f, "{\n  if (a)\n   x", 2, 0);
    f.ed().line_store.line_max = 1000000;  // the indentation's tabs pass it without 2 GB of them
    // The two settings add up to 4000000000, more than a 32-bit int can hold, and that width would
    // need 500000000 tabs against a line limit of 1000000. The command has to fail before it
    // removes the old indentation, or the line would lose its blanks.
    f.type(count(2000000000) + mx("set-c-indent-level") + count(2000000000) +
           mx("set-c-continued-statement-offset") + "\t");
    EXPECT_EQ(line_of(f, 2), "   x");  // the old indentation stays
    EXPECT_EQ(f.echo_line(), "Line too long");
    EXPECT_EQ(f.bells(), 1);
}

// With the setting at 0, TAB looks at what stands before the dot: text there means a tab is
// inserted, blanks alone mean the line is indented again.
TEST(CIndent, WithTabAlwaysIndentOffATabAfterTextIsInserted) {
    EditorFixture f;
    c_buffer(f, "{\n  foo", 1, 5);
    f.type(count(0) + mx("set-c-tab-always-indent") + "\t");
    EXPECT_EQ(line_of(f, 1), "  foo\t");
    set_dot(f.ed(), 1, 1);  // only blanks before the dot: re-indents
    f.type("\t");
    EXPECT_EQ(line_of(f, 1), "  foo\t");
    // The line was already at column 2, so its text stays the same and the dot moves from inside
    // the blanks to the first non-blank.
    EXPECT_EQ(f.dot(), std::make_pair(1, 2));
    // A quiet call always re-indents.
    f.set_text("{\n    foo");
    set_dot(f.ed(), 1, 7);
    // The dot is at the end of the line with text before it and the setting is still 0, yet the
    // QUIET call indents instead of inserting a tab.
    EXPECT_EQ(c_indent_command(f.ed(), arg::QUIET, 1), TRUE);
    EXPECT_EQ(line_of(f, 1), "  foo");
}

TEST(CElectric, BracesAndColonsReindentAsTheyAreTyped) {
    struct Case {
        std::string text;
        int line;
        int offset;
        std::string keys;
        std::string expected;  // the dot line afterwards
    };
    // The key is inserted first and the line is then indented with it in place: the colon turns
    // "case 1" into a label, which moves from column 2 to column 0. Three closing braces typed
    // after ab also take the line to column 0. The last case switches on c-auto-newline, and the
    // semicolon then brings x from column 6 to 2.
    const Case cases[] = {
        {"{\n  a;\n      ", 2, 6, "}", "}"},
        {"{\n", 1, 0, "    {", "  {"},
        {"{\n  case 1", 1, 8, ":", "case 1:"},
        {"{\n  ab", 1, 4, count(3) + "}", "ab}}}"},
        // Without c-auto-newline a semicolon only inserts.
        {"{\n      x", 1, 7, ";", "      x;"},
        {"{\n      x", 1, 7, count(1) + mx("set-c-auto-newline") + ";", "  x;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys + " on " + c.text);
        EditorFixture f;
        c_buffer(f, c.text, c.line, c.offset);
        f.type(c.keys);
        EXPECT_EQ(line_of(f, c.line), c.expected);
        EXPECT_EQ(f.bells(), 0);
    }
    EditorFixture f;
    c_buffer(f, "{", 0, 1);
    // Called directly so that the return value can be checked: a negative count fails and inserts
    // nothing.
    EXPECT_EQ(electric_c_brace(f.ed(), arg::NEGATIVE, -1), FALSE);
    EXPECT_EQ(f.text(), "{");
}

TEST(CNewline, TheBlanksBeforeTheDotMoveToTheIndentedNewLine) {
    EditorFixture f;
    // Offset 10 lies between the two spaces and the tab. The spaces are removed from the old line,
    // and the tab, carried to the new line, gives way to an indentation of 2.
    c_buffer(f, "{\n  foo();  \t", 1, 10);
    f.type("\n");  // LFD
    EXPECT_EQ(f.text(), "{\n  foo();\n  ");
    EXPECT_EQ(f.dot(), std::make_pair(2, 2));
    f.type(count(2) + "\n");
    // The dot stood after two blanks, which are removed before the new lines go in, so the lines
    // left behind are empty and the last one alone is indented.
    EXPECT_EQ(f.text(), "{\n  foo();\n\n\n  ");
    f.type("\r");  // RET is a plain newline in C mode
    // Unlike LFD, RET leaves the blanks before the dot where they are and adds none to the new
    // line.
    EXPECT_EQ(f.text(), "{\n  foo();\n\n\n  \n");
    EXPECT_EQ(c_newline_and_indent(f.ed(), arg::NEGATIVE, -1), FALSE);
}

// The four keys run different commands, so each of them has to check the flag before it touches
// the text. The refusal is a message without a bell.
TEST(CMode, ReadOnlyBuffersAreLeftAlone) {
    for (const char* keys : {"\t", "\n", "{", ":"}) {
        EditorFixture f;
        c_buffer(f, "{\nfoo", 1, 3);
        f.ed().cb()->flags |= bflag::READONLY;
        f.type(keys);
        EXPECT_EQ(f.text(), "{\nfoo") << keys;
        EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>") << keys;
        EXPECT_EQ(f.bells(), 0) << keys;
    }
}

TEST(CSettings, NumberSettingsAskWithTheirNames) {
    struct Case {
        const char* command;
        const char* prompt;
        // A pointer to member lets one loop read back whichever setting the command of that row
        // changes.
        int CModeState::*field;
    };
    const Case cases[] = {
        {"set-c-indent-level", "c-indent-level :", &CModeState::indent_level},
        {"set-c-brace-imaginary-offset", "c-brace_imaginary-offset :", &CModeState::brace_imaginary_offset},
        {"set-c-brace-offset", "c-brace-offset :", &CModeState::brace_offset},
        {"set-c-argdecl-indent", "c-argdecl-indent :", &CModeState::argdecl_indent},
        {"set-c-label-offset", "c-label-offset :", &CModeState::label_offset},
        {"set-c-continued-statement-offset", "c-continued-statement-offset :",
         &CModeState::continued_statement_offset},
        {"set-c-continued-brace-offset", "c-continued-brace-offset :", &CModeState::continued_brace_offset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EditorFixture f;
        // A reference into the editor's state, so each check below sees the value that the last
        // typed command stored.
        int& setting = f.ed().cmode.*c.field;
        EXPECT_EQ(f.prompt_after(mx(c.command)), c.prompt);
        f.type(mx(c.command) + "-7\r");
        EXPECT_EQ(setting, -7);
        // Reading stops at the first character that is not a digit, so 12x gives 12. By the same
        // rule abc gives 0, which counts as a valid reply, unlike an empty one.
        f.type(mx(c.command) + "12x\r");
        EXPECT_EQ(setting, 12);
        f.type(mx(c.command) + "123456\r");  // five characters at most
        EXPECT_EQ(setting, 12345);
        f.type(mx(c.command) + "abc\r");
        EXPECT_EQ(setting, 0);
        // A numeric argument is taken as the value at once, so no reply is typed here.
        f.type(count(3) + mx(c.command));
        EXPECT_EQ(setting, 3);
        // An empty reply fails and a quit aborts, both leaving the setting.
        int bells = f.bells();
        f.type(mx(c.command) + "\r");
        EXPECT_EQ(f.bells(), bells + 1);
        f.type(mx(c.command) + "\x07");
        EXPECT_EQ(f.echo_line(), "Quit");
        EXPECT_EQ(setting, 3);
    }
}

TEST(CSettings, SwitchesTakeNumbersAndTruthWords) {
    struct Case {
        std::string reply;
        int expected;
    };
    // A number above zero switches on and zero or less switches off. Of the words, t and true
    // switch on in either case of letters, and yes counts as off. The twenty-digit number is too
    // large for a 64-bit integer and must still come out as on.
    const Case cases[] = {{"t", 1}, {"True", 1}, {"T", 1}, {"0", 0}, {"nil", 0},
                          {"7", 1}, {"-1", 0}, {"yes", 0}, {"99999999999999999999", 1}};
    for (const char* command : {"set-c-auto-newline", "set-c-tab-always-indent"}) {
        EditorFixture f;
        CModeState& s = f.ed().cmode;
        int& setting = std::string(command) == "set-c-auto-newline" ? s.auto_newline : s.tab_always_indent;
        // Dropping the four characters of "set-" from the command name leaves the name that the
        // prompt shows.
        EXPECT_EQ(f.prompt_after(mx(command)), std::string(command).substr(4) + " :");
        for (const Case& c : cases) {
            // Starts from the opposite value, so a reply that changed nothing would fail the
            // check.
            setting = 1 - c.expected;
            f.type(mx(command) + c.reply + "\r");
            EXPECT_EQ(setting, c.expected) << command << " " << c.reply;
        }
        f.type(count(5) + mx(command));
        // A numeric argument is stored as it is, not reduced to 1 the way a typed 7 is.
        EXPECT_EQ(setting, 5);
        int bells = f.bells();
        f.type(mx(command) + "\r");
        EXPECT_EQ(setting, 5);
        EXPECT_EQ(f.bells(), bells + 1);
    }
}

TEST(CSettings, TheListingShowsEverySetting) {
    EditorFixture f;
    // Three settings get values of their own and the rest show their defaults. The switches are
    // listed as words, so the 5 stored in c-auto-newline appears as T and the 0 as NIL.
    f.type(count(4) + mx("set-c-indent-level") + count(5) + mx("set-c-auto-newline") + count(0) +
           mx("set-c-tab-always-indent") + mx("list-c-mode-variables"));
    Buffer* bp = buffer_find(f.ed(), "*C Mode Variables*", false);
    ASSERT_NE(bp, nullptr);
    const std::vector<std::string> expected = {
        "* List of variables controlling indentation style *",
        "\tc-indent-level : 4",
        "\tc-brace-imaginary-offset : 0",
        "\tc-brace-offset : 0",
        "\tc-argdecl-indent : 5",
        "\tc-label-offset : -2",
        "\tc-continued-statement-offset : 2",
        "\tc-continued-brace-offset : 0",
        "\tc-auto-newline : T",
        "\tc-tab-always-indent : NIL",
    };
    EXPECT_EQ(buffer_lines(bp), expected);
    Window* shown = f.ed().windows->next;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->buffer, bp);
    EXPECT_EQ(shown->dot_line, bp->first_line());
    EXPECT_EQ(shown->dot_offset, 0);
    EXPECT_FALSE(bp->changed());

    // Listed again after a change: the old lines are replaced.
    set_dot(shown, bp->first_line()->fwd, 3);
    // The window's dot was just moved to offset 3 of the second line, a line this listing
    // replaces, so it has to be put back on a line that exists.
    f.type(count(1) + mx("set-c-indent-level") + mx("list-c-mode-variables"));
    EXPECT_EQ(buffer_lines(bp)[1], "\tc-indent-level : 1");
    // The same number of lines as before shows that the list was refilled, not appended to.
    EXPECT_EQ(buffer_lines(bp).size(), expected.size());
    EXPECT_EQ(shown->dot_line, bp->first_line());
    EXPECT_EQ(shown->dot_offset, 0);
}

using CFiles = FileTest;

TEST_F(CFiles, DotCAndDotHFilesOpenInCMode) {
    struct Case {
        const char* name;
        bool c_mode;
    };
    // The name has to end in exactly .c or .h: .cc does not match, a capital C does not match, and
    // a bare c has no dot.
    for (Case c : {Case{"prog.c", true}, Case{"prog.h", true}, Case{"new.c", true}, Case{"prog.cc", false},
                   Case{"prog.C", false}, Case{"c", false}}) {
        // new.c is left unwritten so that visiting a file that does not exist yet is covered too.
        if (std::string(c.name) != "new.c") d.write(c.name, "int x;\n");
        find(d.path() + "/" + c.name);
        const Buffer* bp = ed.cb();
        // The fundamental mode sits at index 0 of modes and C goes on top of it at index 1, so
        // top_mode tells whether C mode was added.
        EXPECT_EQ(bp->top_mode, c.c_mode ? 1 : 0) << c.name;
        EXPECT_EQ(bp->modes[bp->top_mode]->name, std::string(c.c_mode ? "C" : "fundamental")) << c.name;
    }
    // Visited again: the buffer keeps its mode.
    for (const char* name : {"new.c", "prog.c"}) {
        find(d.path() + "/" + name);
        EXPECT_EQ(ed.cb()->name, name);
        // Still 1 after the second visit: adding C mode again on top of itself would make it 2.
        EXPECT_EQ(ed.cb()->top_mode, 1) << name;
    }
}

}  // namespace
}  // namespace qe::test
