#include <gtest/gtest.h>

#include "app/commands.h"
#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

constexpr const char* START = "\x18(";
constexpr const char* END = "\x18)";
constexpr const char* CALL = "\x18" "e";

std::string recorded(const std::string& keys) { return START + keys + END; }

int text_lines(const MacroState& m) {
    int n = 0;
    for (Line* lp = m.text->fwd; lp != m.text; lp = lp->fwd) ++n;
    return n;
}

TEST(Macro, ReplaysTypedText) {
    EditorFixture f;
    f.type(std::string(START) + "abc" + END);
    EXPECT_EQ(f.echo_line(), "End Keyboard Macro Definition");
    f.type(CALL);
    EXPECT_EQ(f.text(), "abcabc");
    f.type(std::string("\x15" "3") + CALL);  // C-u 3 C-x e
    EXPECT_EQ(f.text(), "abcabcabcabcabc");
}

TEST(Macro, ReplaysArgumentsAndReplies) {
    EditorFixture f;
    // C-u 5 x inside a macro, then M-x split-window-vertically.
    f.type(std::string(START) + "\x15" "5x" + "\x1bxsplit-window-vertically\r" + END);
    EXPECT_EQ(f.text(), "xxxxx");
    Window* second = f.ed().windows->next;
    ASSERT_NE(second, nullptr);
    f.type("\x18" "1");  // back to one window
    f.type(CALL);
    EXPECT_EQ(f.text(), "xxxxxxxxxx");
    EXPECT_NE(f.ed().windows->next, nullptr);
}

TEST(Macro, StartWhileDefiningLosesTheRecording) {
    EditorFixture f;
    f.type(std::string(START) + "ab" + START);
    EXPECT_EQ(f.echo_line(), "already defining macro");
    EXPECT_FALSE(f.ed().macro.defining);
    EXPECT_EQ(f.ed().macro.count, 0);
}

TEST(Macro, FailureEndsRecordingAndReplayRunsWhatCameBefore) {
    EditorFixture f;
    f.type(std::string(START) + "ab" + "\x03");  // C-c is unbound: Quit ends the recording
    EXPECT_FALSE(f.ed().macro.defining);
    f.type(CALL);
    EXPECT_EQ(f.text(), "abab");
}

TEST(Macro, QuitStopsRecording) {
    EditorFixture f;
    f.type(std::string(START) + "a\x07");
    EXPECT_FALSE(f.ed().macro.defining);
    EXPECT_EQ(f.echo_line(), "Quit");
}

// An argument recorded in any of its forms replays with its value: the
// motion moves by the count, the typed character repeats by it.
TEST(Macro, ArgumentsReplayWithTheirCount) {
    struct Case {
        const char* keys;
        int line_after_recording;  // dot line, or -1 to compare the text
        const char* text;
    } cases[] = {
        {"\x15" "5\x0e", 5, nullptr},            // C-u 5 C-n
        {"\x1b" "5\x0e", 5, nullptr},            // ESC 5 C-n
        {"\x15\x0e", 4, nullptr},                // C-u C-n
        {"\x15\x15\x0e", 16, nullptr},          // C-u C-u C-n
        {"\x15\x1b" "3\x0e", 3, nullptr},       // C-u ESC 3 C-n
        {"\x15" "5x", -1, "xxxxx"},              // C-u 5 x
        {"\x15\x1b" "3x", -1, "xxx"},            // C-u ESC 3 x
        {"\x1b" "2\x15x", -1, "xxxx"},           // ESC 2 C-u x: C-u starts afresh at 4
        {"ab\x15" "3xc", -1, "abxxxc"},          // an argument inside a typed run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        if (c.line_after_recording >= 0) f.set_text(std::string(40, '\n'));
        f.type(recorded(c.keys));
        if (c.line_after_recording >= 0) {
            EXPECT_EQ(f.dot().first, c.line_after_recording);
            f.type(CALL);
            EXPECT_EQ(f.dot().first, 2 * c.line_after_recording);
        } else {
            EXPECT_EQ(f.text(), c.text);
            f.type(CALL);
            EXPECT_EQ(f.text(), std::string(c.text) + c.text);
        }
    }
}

// In a minor mode the keys reach their commands through the rescan
// function, which records what it finally runs.
TEST(Macro, ArgumentsThroughAMinorModeMap) {
    EditorFixture f;
    Buffer* bp = f.ed().cb();
    bp->modes[1] = mode_row(f.ed(), MapId::Fill);
    bp->top_mode = 1;
    f.type(recorded("\x15\x1b" "3x" "\x1b" "2y"));
    EXPECT_EQ(f.text(), "xxxyy");
    f.type(CALL);
    EXPECT_EQ(f.text(), "xxxyyxxxyy");
}

TEST(Macro, CommandByNameReplaysWithoutItsReply) {
    EditorFixture f;
    // M-x switch-to-buffer, then the buffer name: only the name is stored.
    f.type(recorded("\x1bxswitch-to-buffer\rB\r"));
    ASSERT_EQ(f.ed().cb()->name, "B");
    const MacroState& m = f.ed().macro;
    ASSERT_EQ(m.count, 2);
    EXPECT_EQ(m.entries[0].fn, switch_to_buffer);
    EXPECT_EQ(text_lines(m), 1);
    f.type("\x18" "b*scratch*\r");
    f.type(CALL);
    EXPECT_EQ(f.ed().cb()->name, "B");
    EXPECT_EQ(buffer_find(f.ed(), "switch-to-buffer", false), nullptr);
}

TEST(Macro, RepliesReplayWithoutPrompting) {
    EditorFixture f;
    // A named buffer, then the empty reply that takes the default.
    f.type(recorded("\x18" "bB\r" "\x18" "b\r" "\x18" "bC\r"));
    ASSERT_EQ(f.ed().cb()->name, "C");
    f.type("\x18" "b*scratch*\r");
    int bells = f.bells();
    // Keys left over after the replay would be typed into the buffer.
    f.type(std::string(CALL) + "z");
    EXPECT_EQ(f.bells(), bells);
    EXPECT_EQ(f.ed().cb()->name, "C");
    EXPECT_EQ(f.text(), "z");
    EXPECT_EQ(buffer_find(f.ed(), "", false), nullptr);
}

// A reply completed with the list shown stores only itself: the list's own
// kill-buffer of "*Completions*" leaves nothing in the macro.
TEST(Macro, CompletedReplyWithTheListStoresOnlyTheReply) {
    EditorFixture f;
    buffer_find(f.ed(), "alpha1", true);
    buffer_find(f.ed(), "alpha2", true);
    f.type(recorded("\x18" "balp\t\t1\r"));
    ASSERT_EQ(f.ed().cb()->name, "alpha1");
    EXPECT_EQ(f.ed().macro.count, 2);
    EXPECT_EQ(text_lines(f.ed().macro), 1);
    f.type("\x18" "b*scratch*\r");
    f.type(CALL);
    EXPECT_EQ(f.ed().cb()->name, "alpha1");
    EXPECT_EQ(f.ed().windows->next, nullptr);
    EXPECT_EQ(buffer_find(f.ed(), "*Completions*", false), nullptr);
}

// Typing into a read-only buffer while recording still stores what was
// typed, and an `insert` refused there keeps its place in the text lines, so
// a replay in a writable buffer inserts the typed text and the replies of
// later commands reach those commands.
TEST(Macro, TextRefusedByAReadOnlyBufferReplaysAsTyped) {
    EditorFixture f;
    Buffer* scratch = f.ed().cb();
    scratch->flags |= bflag::READONLY;
    f.type(recorded("xy" "\x1bxinsert\r" "\x18" "bother\r" "z"));
    EXPECT_EQ(buffer_text(scratch), "");
    EXPECT_EQ(f.text(), "z");

    scratch->flags &= static_cast<uint8_t>(~bflag::READONLY);
    f.type("\x18" "b*scratch*\r");
    f.type(CALL);
    EXPECT_EQ(buffer_text(scratch), "xy");
    EXPECT_EQ(f.ed().cb()->name, "other");
    EXPECT_EQ(f.text(), "zz");
}

TEST(Macro, YesOrNoAnswersAreNotStored) {
    EditorFixture f;
    f.type("\x18" "bwork\r" "text" "\x18" "b*scratch*\r");
    f.type(recorded("\x18" "kwork\ryes\r" "q"));
    EXPECT_EQ(buffer_find(f.ed(), "work", false), nullptr);
    EXPECT_EQ(text_lines(f.ed().macro), 2);  // the buffer name and the typed q
    f.type("\x18" "bwork\r" "text" "\x18" "b*scratch*\r");
    f.type(CALL);
    EXPECT_EQ(buffer_find(f.ed(), "work", false), nullptr);
    EXPECT_EQ(f.text(), "qq");
}

// A failing command ends the recording; the replay runs what came before it
// and not the failed command.
TEST(Macro, FailingCommandEndsTheRecording) {
    struct Case {
        const char* keys;
        const char* echo;
    } cases[] = {
        {"ab\x07", "Quit"},            // C-g
        {"ab\x03", "Quit"},            // C-c is unbound
        {"ab\x06", "End of buffer"},   // C-f at the end
        {"ab\x18" "e", "Defining Keyboard Macro..."},  // C-x e while defining: no message
        {"ab\x15" "2\x06", "End of buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        f.type(std::string(START) + c.keys);
        EXPECT_FALSE(f.ed().macro.defining);
        EXPECT_EQ(f.echo_line(), c.echo);
        int bells = f.bells();
        f.type(CALL);
        EXPECT_EQ(f.text(), "abab");
        EXPECT_EQ(f.bells(), bells);
    }
}

TEST(Macro, FullMacroCannotBeCalled) {
    struct Case {
        int commands;      // C-a before the rest
        const char* rest;  // before C-x )
        int status;
    } cases[] = {
        {254, "", TRUE},
        {255, "", FALSE},
        {300, "", FALSE},
        {254, "\x15" "3x", FALSE},  // the argument finds no room
        {252, "\x15" "3x", TRUE},   // marker, value and insert fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.commands) + (*c.rest ? " C-a, C-u 3 x" : " C-a"));
        EditorFixture f;
        f.type(recorded(std::string(static_cast<std::size_t>(c.commands), '\x01') + c.rest));
        EXPECT_FALSE(f.ed().macro.defining);
        std::string typed = f.text();
        EXPECT_EQ(call_last_kbd_macro(f.ed(), 0, 1), c.status);
        EXPECT_EQ(f.text(), c.status == TRUE ? typed + typed : typed);
    }
}

TEST(Macro, EmptyMacroAndCountsBelowOne) {
    EditorFixture f;
    EXPECT_EQ(call_last_kbd_macro(f.ed(), 0, 1), TRUE);  // nothing recorded yet
    f.type(recorded("a"));
    EXPECT_EQ(call_last_kbd_macro(f.ed(), arg::ANY, 0), TRUE);
    EXPECT_EQ(call_last_kbd_macro(f.ed(), arg::ANY, -2), TRUE);
    EXPECT_EQ(f.text(), "a");
    EXPECT_FALSE(f.ed().macro.replaying);
}

}  // namespace
}  // namespace qe::test
