/*
 * Drives the help commands by typing keys into an editor fixture, then checks the echo line, the
 * captured terminal output or the lines of the *help* buffer. Expected listing rows are built by
 * the same padding helper throughout, with the name at column 16 for key listings and at column 32
 * for apropos. Tests that need special keymaps change the editor's maps first and type C-h
 * afterwards, since the listings are made from the bindings in force at that moment. Every test
 * creates its own fixture, so rebindings and modes do not carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "core/help.h"
#include "core/keymap.h"
#include "japanese/kanji.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

const char C_H[] = "\x08";
const char C_X[] = "\x18";

// Without a *help* buffer the result is an empty list, so a comparison with expected rows fails
// instead of following a null pointer.
std::vector<std::string> help_lines(Editor& ed) {
    Buffer* bp = buffer_find(ed, "*help*", false);
    return bp ? buffer_lines(bp) : std::vector<std::string>{};
}

// Keys, then from `column` on the name (one space at least).
std::string row(std::string keys, const std::string& name, std::size_t column) {
    // The keys are padded to the column, but a longer sequence still gets one space: "C-x 2" grows
    // from 5 to 16 characters, while a sequence of 125 grows to 126.
    keys.resize(std::max(keys.size() + 1, column), ' ');
    return keys + name;
}
std::string binding(const std::string& keys, const std::string& name) { return row(keys, name, 16); }

// A missing line is recorded as a failure without stopping the test, and the size is returned, a
// position past every real row. Callers that ignore the result use this purely as a presence
// check.
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    ADD_FAILURE() << "missing line: \"" << line << "\"";
    return lines.size();
}

// Whether the line lists a key sequence that continues after `prefix`.
bool under_prefix(const std::string& line, const std::string& prefix) {
    // The character after the prefix tells rows apart. For "C-x ", the row of C-x itself has
    // padding there and is refused, while "C-x 2" has a "2" and counts.
    return line.rfind(prefix, 0) == 0 && line.size() > prefix.size() && line[prefix.size()] != ' ';
}

// Puts blink mode above mode 0, so its map is searched first and the modes below it still answer
// for other keys.
void use_blink_mode(Editor& ed) {
    ed.cb()->modes[1] = mode_row(ed, MapId::Blink);
    ed.cb()->top_mode = 1;
}

// Binds a prefix key and returns the map it leads to. The lookup must come right before
// found_sub_map, which reports what that lookup found. With a null sub, the returned map is the
// caller's way to reach the next level and bind keys in it.
KeyMap* bind_prefix(Editor& ed, KeyMap* map, KeyCode key, KeyMap* sub) {
    keymap_bind(ed, map, key, nullptr, sub);
    keymap_lookup(ed, map, key);
    return found_sub_map(ed);
}

int unnamed_command(Editor&, int, int) { return TRUE; }

TEST(DescribeKeyBriefly, NamesTheCommandOfASequence) {
    struct Case {
        const char* keys;
        bool blink_mode;
        const char* report;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\x182"
    // would be one escape, not C-x and then 2. "\x18O" needs no split, as O is not a hex digit.
    const Case cases[] = {
        {"\x18" "2", false, "C-x 2 runs the command split-window-vertically"},
        {"\x03", false, "C-c is not bound to any function"},
        {"\x18" "3", false, "C-x 3 is not bound to any function"},
        {"\x18O", false, "C-x O runs the command other-window"},
        {"\x1b-", false, "ESC - runs the command negative-argument"},
        {"\x08\x08", false, "C-h C-h runs the command help-help"},
        // Keys the top mode does not bind are found in the modes below it.
        {")", true, ") runs the command blink-matching-paren-hack"},
        {"(", true, "( runs the command self-insert-command"},
        {"\x18O", true, "C-x O runs the command other-window"},
        {"\x03", true, "C-c is not bound to any function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EditorFixture f;
        if (c.blink_mode) use_blink_mode(f.ed());
        f.type(std::string(C_H) + "c" + c.keys);
        EXPECT_EQ(f.echo_line(), c.report);
        EXPECT_EQ(f.ed().windows->next, nullptr);  // nothing ran
        EXPECT_EQ(f.text(), "");
        EXPECT_EQ(f.bells(), 0);
    }
}

// The first byte names the key; the second byte goes with it, in the
// keyboard's EUC and with no conversion alike, and nothing is left over.
TEST(DescribeKeyBriefly, ReadsATwoByteCharacterWhole) {
    for (int code : {KANJI_EUC, KANJI_NOCONV}) {
        SCOPED_TRACE(code);
        EditorFixture f;
        f.ed().kanji.input_code = code;
        // The expected name is the first byte in octal: 0xC6 is 198, or 3*64 + 0*8 + 6, hence
        // 0306.
        f.type(std::string(C_H) + "c" + "\xC6\xFC");
        EXPECT_EQ(f.echo_line(), "0306 runs the command self-insert-command");
        EXPECT_FALSE(f.ed().kanji.input_pending);
        f.type("a");
        EXPECT_EQ(f.text(), "a");
    }
}

TEST(DescribeKeyBriefly, ShowsPrefixKeysWhileReadingAndUnnamedFunctions) {
    EditorFixture f;
    keymap_bind(f.ed(), mode_map(f.ed(), MapId::Fundamental), ctrl('c'), unnamed_command, nullptr);
    f.type(std::string(C_H) + "c" + C_X + "2");
    // The prompt is looked for in the captured output because the final report has replaced it on
    // the echo line by now.
    EXPECT_NE(f.ed().term.captured.find("Describe key briefly: C-x-"), std::string::npos);
    f.type(std::string(C_H) + "c\x03");
    EXPECT_EQ(f.echo_line(), "C-c is bound to an unnamed function");
}

TEST(DescribeBindings, ListsLocalModesThenTheGlobalMapWithItsPrefixMaps) {
    EditorFixture f;
    Editor& ed = f.ed();
    use_blink_mode(ed);
    KeyMap* blink = mode_map(ed, MapId::Blink);
    keymap_bind(ed, blink, 'x', other_window, nullptr);
    // The help map is reused under C-c, so the local section must show it by name and then list
    // its keys with C-c in front.
    bind_prefix(ed, blink, ctrl('c'), map_by_name(ed, "help"));
    f.type(std::string(C_H) + "b");

    std::vector<std::string> lines = help_lines(ed);
    // Rows follow key code order, not binding order: C-c is 3, ")" is 41 and "x" is 120, although
    // x was bound before C-c.
    const std::vector<std::string> local = {
        "Local keybindings for mode blink:",
        "",
        binding("C-c", "help"),
        binding(")", "blink-matching-paren-hack"),
        binding("x", "other-window"),
        "",
        binding("C-c C-g", "keyboard-quit"),
        binding("C-c C-h", "help-help"),
        binding("C-c a", "apropos"),
        binding("C-c b", "describe-bindings"),
        binding("C-c c", "describe-key-briefly"),
        "",
        "Global bindings:",
        "",
    };
    ASSERT_GT(lines.size(), local.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(local.size())), local);

    // The global map's own keys, gaps of its default written as ranges, then
    // each prefix map after an empty line, its keys after the prefix key.
    std::vector<std::size_t> order = {
        index_of(lines, binding("C-g", "keyboard-quit")),
        index_of(lines, binding("C-h", "help")),
        index_of(lines, binding("TAB", "self-insert-command")),
        index_of(lines, binding("C-x", "c-x prefix")),
        index_of(lines, binding("ESC", "esc prefix")),
        index_of(lines, binding("SPC .. ~", "self-insert-command")),
        index_of(lines, binding("C-h C-g", "keyboard-quit")),
        index_of(lines, binding("C-x C-k", "kanji-prefix")),
        index_of(lines, binding("C-x 2", "split-window-vertically")),
        index_of(lines, binding("C-x 4", "c-x 4 prefix")),
        index_of(lines, binding("C-x o", "other-window")),
        index_of(lines, binding("C-x C-k C-g", "keyboard-quit")),
        index_of(lines, binding("C-x 4 C-g", "keyboard-quit")),
        index_of(lines, binding("ESC -", "negative-argument")),
        index_of(lines, binding("ESC 9", "digit-argument")),
    };
    // Comparing neighbours is enough to prove the whole order.
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
    for (const char* prefix : {"C-h ", "C-x ", "C-x C-k ", "C-x 4 ", "ESC "}) {
        // The search starts after the local section, so index first - 1 always exists and the
        // local rows cannot match.
        std::size_t first = local.size();
        while (first < lines.size() && !under_prefix(lines[first], prefix)) ++first;
        ASSERT_LT(first, lines.size()) << prefix;
        EXPECT_EQ(lines[first - 1], "") << prefix;
    }
    EXPECT_EQ(lines.back().rfind("ESC ", 0), 0u) << lines.back();  // the ESC map is listed last
    // Unbound keys and keys above the last range are not listed.
    for (std::size_t i = local.size(); i < lines.size(); ++i) {
        // C-c is bound only in the blink map, so a C-c row here would mean local keys had leaked
        // into the global section.
        EXPECT_NE(lines[i].rfind("C-c", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].rfind("0200", 0), 0u) << lines[i];
    }
    // The listing is shown in a second window.
    ASSERT_NE(ed.windows->next, nullptr);
    EXPECT_EQ(ed.windows->next->buffer->name, "*help*");
}

TEST(DescribeBindings, MapReachableFromItselfAndDeepPrefixChainsEnd) {
    EditorFixture f;
    Editor& ed = f.ed();
    KeyMap* help = map_by_name(ed, "help");
    bind_prefix(ed, help, 'z', help);  // C-h z leads back into help
    // A chain of 60 unnamed prefix maps under C-c, ending in a command.
    KeyMap* map = bind_prefix(ed, mode_map(ed, MapId::Fundamental), ctrl('c'), nullptr);
    // Follows the chain as it is built, giving 4 + 60*2 + 1 = 125 characters, far beyond the name
    // column.
    std::string keys = "C-c ";
    for (int i = 0; i < 60; ++i) {
        map = bind_prefix(ed, map, 'a', nullptr);
        keys += "a ";
    }
    keymap_bind(ed, map, 'b', other_window, nullptr);
    keys += "b";

    f.type(std::string(C_H) + "b");
    std::vector<std::string> lines = help_lines(ed);
    std::size_t z = index_of(lines, binding("C-h z", "help"));
    EXPECT_EQ(lines[z + 1], "");  // help is not listed again under C-h z
    for (const std::string& line : lines)
        EXPECT_FALSE(under_prefix(line, "C-h z ")) << line;
    index_of(lines, binding(keys, "other-window"));

    f.type(std::string(C_H) + "a" + "other-window\r");
    // The C-c sequence comes before C-x o, so a command reached by several paths lists all of
    // them, however deep.
    index_of(help_lines(ed), row("other-window", keys + ", C-x o", 32));
    f.type(std::string(C_H) + "ahelp\r");
    // The exact match also shows that help-help gets no "C-h z C-h" entry, because the loop back
    // into help is not followed.
    EXPECT_EQ(help_lines(ed), (std::vector<std::string>{row("help", "C-h, C-h z", 32),
                                                         row("help-help", "C-h C-h", 32)}));
}

TEST(Apropos, ListsMatchingCommandsWithTheirGlobalKeySequences) {
    EditorFixture f;
    // The first "a" is the help key that runs apropos; the text to match starts after it.
    f.type(std::string(C_H) + "asplit-window\r");
    EXPECT_EQ(help_lines(f.ed()), std::vector<std::string>{row("split-window-vertically", "C-x 2", 32)});

    f.type(std::string(C_H) + "awindow\r");
    std::vector<std::string> lines = help_lines(f.ed());
    index_of(lines, row("split-window-vertically", "C-x 2", 32));
    index_of(lines, row("delete-window", "C-x 0", 32));
    index_of(lines, row("other-window", "C-x o", 32));

    // An empty text matches every name; prefix map names list their prefix keys.
    f.type(std::string(C_H) + "a\r");
    lines = help_lines(f.ed());
    // One row per command, so a command with several key sequences must not be split over rows.
    EXPECT_EQ(static_cast<int>(lines.size()), command_count());
    index_of(lines, row("keyboard-quit", "C-g, C-h C-g, C-x C-g, C-x C-k C-g, C-x 4 C-g, ESC C-g", 32));
    index_of(lines, row("self-insert-command", "TAB, SPC .. ~", 32));
    index_of(lines, row("c-x 4 prefix", "C-x 4", 32));
    index_of(lines, row("kanji-prefix", "C-x C-k", 32));
    index_of(lines, "vemla-version");  // no key sequence

    f.type(std::string(C_H) + "a\x07");
    EXPECT_EQ(f.echo_line(), "Quit");
}

TEST(HelpHelp, ReadsOneMoreKeyFromTheHelpMap) {
    EditorFixture f;
    Editor& ed = f.ed();
    // The first two C-h run help-help, the third makes it ask again, "c" picks
    // describe-key-briefly, and that command reads C-x 2 itself.
    f.type(std::string(C_H) + C_H + C_H + "c" + C_X + "2");  // C-h again asks again
    EXPECT_NE(ed.term.captured.find("a b c: "), std::string::npos);
    EXPECT_EQ(f.echo_line(), "C-x 2 runs the command split-window-vertically");

    // A key the help map does not bind is bound nowhere.
    int bells = f.bells();
    // The global map would insert "x", so the empty text below shows that the lookup does not fall
    // through to it.
    f.type(std::string(C_H) + C_H + "x");
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_EQ(f.bells(), bells + 1);
    EXPECT_EQ(f.text(), "");

    // A macro being recorded keeps the command found, not help-help.
    ed.macro.defining = true;
    ed.macro.count = 0;
    f.type(std::string(C_H) + C_H + "b");
    // Stops here if nothing was recorded, before entries[0] is read.
    ASSERT_EQ(ed.macro.count, 1);
    EXPECT_EQ(ed.macro.entries[0].fn, describe_bindings);
    ASSERT_NE(buffer_find(ed, "*help*", false), nullptr);
}

}  // namespace
}  // namespace qe::test
