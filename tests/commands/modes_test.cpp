// Minor modes: turning them on and off in a buffer and for new buffers, the
// mode line that lists them, overwrite typing and the matching-bracket blink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_test_util.h"
#include "commands/modes.h"
#include "support/screen_harness.h"

namespace qe::test {
namespace {

std::string mx(const std::string& name) { return "\x1bx" + name + "\r"; }

std::vector<std::string> modes_of(const Buffer* bp) {
    std::vector<std::string> names;
    for (int i = 0; i <= bp->top_mode; ++i) names.emplace_back(bp->modes[i]->name);
    return names;
}

using Names = std::vector<std::string>;

std::pair<int, int> cursor_of(VtScreen& s) { return {s.cursor_row(), s.cursor_col()}; }

TEST(Modes, ToggleAddAndRemoveFollowTheArgumentRule) {
    struct Case {
        std::string keys;
        Names modes;
        uint8_t flags;  // the overwrite and auto-fill bits afterwards
        int bells;
    };
    const Case cases[] = {
        {mx("auto-fill-mode"), {"fundamental", "fill"}, bflag::AUTOFILL, 0},
        {mx("auto-fill-mode") + mx("auto-fill-mode"), {"fundamental"}, 0, 0},
        {mx("overwrite-mode"), {"fundamental", "overwrite"}, bflag::OVERWRITE, 0},
        // With an argument: 1 and above add (once), below 1 removes.
        {count(1) + mx("auto-fill-mode") + count(1) + mx("auto-fill-mode"), {"fundamental", "fill"}, bflag::AUTOFILL, 0},
        {count(3) + mx("overwrite-mode"), {"fundamental", "overwrite"}, bflag::OVERWRITE, 0},
        {mx("auto-fill-mode") + count(0) + mx("auto-fill-mode"), {"fundamental"}, 0, 0},
        {"\x1b-" + mx("overwrite-mode"), {"fundamental"}, 0, 0},
        // Removing a mode that is absent succeeds and changes nothing.
        {count(0) + mx("c-mode"), {"fundamental"}, 0, 0},
        // A removal in the middle moves the later slots down.
        {mx("auto-indent-mode") + mx("auto-fill-mode") + mx("c-mode") + mx("auto-fill-mode"),
         {"fundamental", "indent", "C"}, 0, 0},
        // Three minor modes fill the slots; a fourth is refused, its bit untouched.
        {mx("auto-indent-mode") + mx("blink-matching-paren") + mx("c-mode") + mx("overwrite-mode"),
         {"fundamental", "indent", "blink", "C"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        f.type(c.keys);
        EXPECT_EQ(modes_of(f.ed().cb()), c.modes);
        EXPECT_EQ(f.ed().cb()->flags & (bflag::OVERWRITE | bflag::AUTOFILL), c.flags);
        EXPECT_EQ(f.bells(), c.bells);
        if (c.bells) {
            EXPECT_EQ(f.echo_line(), "Too many modes");
        }
    }
}

TEST(Modes, ChangeModeKeepsSlotZeroAndNamesAnUnknownMode) {
    EditorFixture f;
    Editor& ed = f.ed();
    EXPECT_EQ(change_mode(ed, 0, 1, "fundamental"), TRUE);
    EXPECT_EQ(change_mode(ed, arg::DIGITS, 0, "fundamental"), TRUE);
    EXPECT_EQ(modes_of(ed.cb()), (Names{"fundamental"}));
    EXPECT_EQ(change_mode(ed, 0, 1, "nosuch"), FALSE);
    f.type("");
    EXPECT_EQ(f.echo_line(), "Can't find mode nosuch");
}

TEST(Modes, TheModeLineListsTheStack) {
    EditorFixture f;
    f.type(mx("auto-indent-mode") + mx("c-mode"));
    EXPECT_NE(f.row(22).find("(-EE:fundamental-indent-C)"), std::string::npos) << f.row(22);
    f.type(mx("auto-indent-mode"));
    EXPECT_NE(f.row(22).find("(-EE:fundamental-C)"), std::string::npos) << f.row(22);
}

TEST(Modes, TheModeMapsBindTheirKeys) {
    EditorFixture f;
    f.type(mx("auto-indent-mode"));
    f.type("  ab\r");  // RET keeps the indentation in indent mode
    EXPECT_EQ(f.text(), "  ab\n  ");
    f.type(mx("auto-indent-mode") + mx("c-mode"));
    f.type("{\n");  // the brace goes to column 0 (nothing encloses it), LFD indents
    EXPECT_EQ(f.text(), "  ab\n{\n  ");
}

std::string switch_to(const std::string& name) { return "\x18" "b" + name + "\r"; }

TEST(DefaultModes, NewBuffersStartWithThemAndTheirBits) {
    EditorFixture f;
    Editor& ed = f.ed();
    f.type(mx("set-default-mode") + "fill\r" + mx("set-default-mode") + "overwrite\r");
    EXPECT_EQ(modes_of(ed.cb()), (Names{"fundamental"}));  // existing buffers keep theirs
    EXPECT_EQ(ed.cb()->flags & (bflag::OVERWRITE | bflag::AUTOFILL), 0);
    f.type(switch_to("one"));
    EXPECT_EQ(modes_of(ed.cb()), (Names{"fundamental", "fill", "overwrite"}));
    EXPECT_EQ(ed.cb()->flags & (bflag::OVERWRITE | bflag::AUTOFILL), bflag::OVERWRITE | bflag::AUTOFILL);

    // A toggle that removes the mode clears its bit; an argument below 1 removes.
    f.type(mx("set-default-mode") + "fill\r" + count(0) + mx("set-default-mode") + "overwrite\r");
    f.type(switch_to("two"));
    EXPECT_EQ(modes_of(ed.cb()), (Names{"fundamental"}));
    EXPECT_EQ(ed.cb()->flags, 0);
    EXPECT_EQ(f.bells(), 0);
}

TEST(DefaultModes, FailuresLeaveTheDefaultsAlone) {
    EditorFixture f;
    Editor& ed = f.ed();
    f.type(mx("set-default-mode") + "nosuch\r");
    EXPECT_EQ(f.echo_line(), "can't find mode nosuch");
    EXPECT_EQ(f.prompt_after(mx("set-default-mode")), "Set Default Mode:");
    f.type(mx("set-default-mode") + "\r");  // an empty reply gives up
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_EQ(f.bells(), 3);

    for (const char* name : {"indent", "blink", "C"}) f.type(mx("set-default-mode") + name + "\r");
    f.type(mx("set-default-mode") + "fill\r");
    EXPECT_EQ(f.echo_line(), "Too many modes");
    EXPECT_EQ(ed.core.default_flags, 0);
    f.type(switch_to("new"));
    EXPECT_EQ(modes_of(ed.cb()), (Names{"fundamental", "indent", "blink", "C"}));
}

TEST(Overwrite, TypingReplacesCharactersThroughTheMode) {
    const std::string on = mx("overwrite-mode");
    const EditCase cases[] = {
        {"abcd", 0, 1, on + "XY", "aXYd", {0, 3}},
        {"ab\ncd", 0, 1, on + "XYZ", "aXYZ\ncd", {0, 4}},  // past the line end it inserts
        {"abcd", 0, 0, on + HIRA_A, HIRA_A + "cd", {0, 2}},
        {HIRA_A + HIRA_I, 0, 0, on + KANJI_A, KANJI_A + HIRA_I, {0, 2}},
        // Half a 2-byte character overwritten: its second byte becomes a space.
        {HIRA_A + HIRA_I, 0, 0, on + "x", "x " + HIRA_I, {0, 1}},
        {"a" + HIRA_A + "b", 0, 0, on + HIRA_I, HIRA_I + " b", {0, 2}},
        {"abcd", 0, 1, on + on + "XY", "aXYbcd", {0, 3}},  // off again: inserts
    };
    for (const EditCase& c : cases) run_edit_case(c);
}

// A buffer in blink mode holding text, the dot at (line, offset).
struct BlinkFixture {
    EditorFixture f;
    BlinkFixture(const std::string& text, int line, int offset) {
        f.set_text(text);
        set_dot(f.ed(), line, offset);
        change_mode(f.ed(), 0, 1, "blink");
    }
};

TEST(Blink, TheMatchInTheWindowHoldsTheCursorWhileItWaits) {
    struct Case {
        std::string text;
        int line;
        int offset;
        std::pair<int, int> match;
    };
    const Case cases[] = {
        {"(a (b) c", 0, 8, {0, 0}},
        {"x(\n(y)\n z", 2, 2, {0, 1}},  // over line ends, past a nested pair
        {"((", 0, 1, {0, 0}},           // typed in the middle of the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BlinkFixture b(c.text, c.line, c.offset);
        EditorFixture& f = b.f;
        std::pair<int, int> seen_dot{-1, -1};
        std::pair<int, int> seen_cursor{-1, -1};
        int waits = 0;
        f.ed().term.script_wait = [&] {
            ++waits;
            seen_dot = f.dot();
            seen_cursor = cursor_of(f.screen());
        };
        f.type(")");
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(seen_dot, c.match);
        EXPECT_EQ(seen_cursor, c.match);  // on this screen, lines and rows coincide
        EXPECT_EQ(f.dot(), std::make_pair(c.line, c.offset + 1));
        EXPECT_EQ(cursor_of(f.screen()), std::make_pair(c.line, c.offset + 1));
        EXPECT_EQ(f.bells(), 0);
    }
}

TEST(Blink, AKeyTypedAheadEndsTheWaitAndIsReadAsUsual) {
    BlinkFixture b("f(x", 0, 3);
    int waits = 0;
    b.f.ed().term.script_wait = [&] { ++waits; };
    b.f.type(")y");
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(b.f.text(), "f(x)y");
    EXPECT_EQ(b.f.dot(), std::make_pair(0, 5));
}

TEST(Blink, OnATerminalAKeyTypedAheadIsNotLost) {
    ScreenHarness h;
    h.set_text("f(x");
    h.move_dot(0, 3);
    change_mode(h.ed(), 0, 1, "blink");
    h.update();
    h.command(")y", 2);
    EXPECT_EQ(buffer_text(h.ed().cb()), "f(x)y");
    // The keys came in one read: the display waits for the last, so the
    // cursor never stood on the match.
    EXPECT_FALSE(sends(h.sent(), "\x1b\\[1;2H"));
    EXPECT_TRUE(h.shows_virtual_screen());
    EXPECT_EQ(h.screen().cursor_col(), 5);
}

TEST(Blink, AMatchAboveTheWindowIsShownOnTheEchoLine) {
    BlinkFixture b("a\t(b\x01\x7f\nfoo", 1, 3);
    EditorFixture& f = b.f;
    f.ed().cw()->top_line = line_at(f.ed().cb(), 1);
    int waits = 0;
    f.ed().term.script_wait = [&] { ++waits; };
    f.type(")");
    EXPECT_EQ(f.echo_line(), "Matches a       (b^A^?");
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(f.dot(), std::make_pair(1, 4));
}

TEST(Blink, ALongMatchingLineIsCutToFitTheMessage) {
    // 300 tabs expand to far more than the 255 bytes the message holds.
    BlinkFixture b("(" + std::string(300, '\t') + "\nx", 1, 1);
    b.f.ed().cw()->top_line = line_at(b.f.ed().cb(), 1);
    b.f.type(")");
    EXPECT_EQ(b.f.echo_line(), "Matches (");  // the tabs are blanks, trimmed here
    EXPECT_EQ(b.f.text(), "(" + std::string(300, '\t') + "\nx)");
}

TEST(Blink, TypingInAMacroReplaysAsTyped) {
    // Recorded with a count and between typed letters, the brackets replay
    // as text (the replay does not blink).
    for (const std::string& keys : {count(3) + ")abc", "(" + count(3) + ")abc", std::string("f(x)y")}) {
        BlinkFixture b("", 0, 0);
        b.f.type("\x18(" + keys + "\x18)");
        std::string once = b.f.text();
        b.f.type("\x18" "e");
        EXPECT_EQ(b.f.text(), once + once) << keys;
    }
}

TEST(Blink, NoMatchRingsTheBellAndKeepsTheBracket) {
    BlinkFixture b("ab\ncd", 1, 2);
    b.f.type(")");
    EXPECT_EQ(b.f.text(), "ab\ncd)");
    EXPECT_EQ(b.f.bells(), 1);
    EXPECT_EQ(b.f.echo_line(), "");
}

TEST(Blink, ACountBlinksForEachBracketAndAQuietCallFails) {
    BlinkFixture b("((", 0, 2);
    int waits = 0;
    b.f.ed().term.script_wait = [&] { ++waits; };
    b.f.type(count(3) + ")");
    EXPECT_EQ(b.f.text(), "(()))");
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(b.f.bells(), 1);  // the third has no partner
    EXPECT_EQ(blink_matching_paren_hack(b.f.ed(), arg::QUIET, 1), FALSE);
    EXPECT_EQ(b.f.text(), "(()))");
}

}  // namespace
}  // namespace qe::test
