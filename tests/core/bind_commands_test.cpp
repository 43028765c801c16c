/*
 * Checks the commands that change key bindings, and M-x, through typed dialogues and direct calls.
 * A typed dialogue is M-x with a command name, then the key sequence, then the name to bind. The
 * results are read from the key maps, from the echo line, or by pressing the new key. In these
 * maps rescan stands for a key with no binding, and a null function for a key that leads to
 * another map.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "core/reply.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

constexpr const char* ESC = "\x1b";
constexpr const char* CX = "\x18";

// The keys of a whole M-x dialogue: ESC x, the name, RET. Whatever a test adds after it answers
// the prompts of the named command.
std::string mx(const std::string& name) { return std::string(ESC) + "x" + name + "\r"; }

std::string bound_name(Editor& ed, MapId id, KeyCode key) {
    CommandFn fn = keymap_lookup(ed, mode_map(ed, id), key);
    // An unbound key is reported as "rescan" before the name lookup, so tests can tell it from
    // "?", a function without a name.
    if (fn == rescan) return "rescan";
    const char* name = command_name_of(fn);
    return name ? name : "?";
}

TEST(BindCommands, GlobalSetKeyBindsInEveryFundamentalBuffer) {
    EditorFixture f;
    // C-c to other-window, then C-x 2 and C-c switch windows.
    f.type(mx("global-set-key") + "\x03" + "other-window\r");
    EXPECT_EQ(command_name_of(keymap_lookup(f.ed(), mode_map(f.ed(), MapId::Fundamental), 3)),
              std::string("other-window"));
    // The split leaves the upper window current, so a working C-c must move to the one after it.
    f.type(std::string(CX) + "2");
    Window* top = f.ed().windows;
    ASSERT_EQ(f.ed().cw(), top);
    f.type("\x03");
    EXPECT_EQ(f.ed().cw(), top->next);
}

// Each binding command edits its own map: the global one, or the top mode's
// map of the current buffer (the global one when fundamental is alone).
TEST(BindCommands, EachCommandEditsItsMap) {
    struct Case {
        const char* keys;
        bool fill_mode;  // the buffer has fill on top of fundamental
        MapId changed;
        KeyCode key;
        const char* now;
        MapId unchanged;
        const char* still;
    } cases[] = {
        // RET completes the name.
        {"global-set-key\r\x03goto-l\r", true, MapId::Fundamental, 3, "goto-line", MapId::Fill, "rescan"},
        {"local-set-key\r\x03goto-line\r", true, MapId::Fill, 3, "goto-line", MapId::Fundamental, "rescan"},
        {"local-set-key\r\x03goto-line\r", false, MapId::Fundamental, 3, "goto-line", MapId::Fill, "rescan"},
        {"global-unset-key\r\x06", true, MapId::Fundamental, 6, "rescan", MapId::Fill, "rescan"},
        {"local-unset-key\r\x01", false, MapId::Fundamental, 1, "rescan", MapId::Fill, "rescan"},
        {"local-set-key\r\x01yank\r", true, MapId::Fill, 1, "yank", MapId::Fundamental, "beginning-of-line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        Buffer* bp = f.ed().cb();
        if (c.fill_mode) {
            // Slot 1 lies above fundamental, and top_mode has to name it, or the local commands
            // would still edit the fundamental map.
            bp->modes[1] = mode_row(f.ed(), MapId::Fill);
            bp->top_mode = 1;
        }
        f.type(std::string(ESC) + "x" + c.keys);
        EXPECT_EQ(bound_name(f.ed(), c.changed, c.key), c.now);
        EXPECT_EQ(bound_name(f.ed(), c.unchanged, c.key), c.still);
    }
}

TEST(BindCommands, GlobalBindingRunsThroughAMinorMode) {
    EditorFixture f;
    Buffer* bp = f.ed().cb();
    bp->modes[1] = mode_row(f.ed(), MapId::Fill);
    bp->top_mode = 1;
    f.set_text("a\nb\nc\nd");
    f.type(mx("global-set-key") + "\x03" "goto-line\r");
    f.type("\x15" "3\x03");  // C-u 3 C-c
    EXPECT_EQ(f.dot(), std::make_pair(2, 0));
}

TEST(BindCommands, PromptShowsKeysOfTheSequence) {
    EditorFixture f;
    // A trailing "-" means that the keys so far are a prefix and another is awaited; "to command:"
    // appears once the sequence is complete. The unset commands ask for no name, so their prompt
    // ends with the keys.
    EXPECT_EQ(f.prompt_after(mx("global-set-key") + CX), "Global set key: C-x-");
    EXPECT_EQ(f.prompt_after(mx("global-set-key") + CX + "2"), "Global set key: C-x 2 to command:");
    EXPECT_EQ(f.prompt_after(mx("local-set-key") + ESC + "4"), "Local set key: ESC 4 to command:");
    // Inside the c-x prefix map, 4 is itself a prefix, so the prompt waits for one more key.
    EXPECT_EQ(f.prompt_after(mx("define-key") + "c-x prefix\r" + "4"), "Define key map: c-x prefix key: 4-");
    EXPECT_EQ(f.prompt_after(mx("define-key") + "help\r" + "z"), "Define key map: help key: z to command:");
    EXPECT_EQ(f.prompt_after(mx("global-unset-key")), "Global unset key:");
    EXPECT_EQ(f.prompt_after(mx("local-unset-key") + CX), "Local unset key: C-x-");
}

TEST(BindCommands, QuitAtAPromptBindsNothing) {
    EditorFixture f;
    Editor& ed = f.ed();
    // The keys are queued before the direct call because the command reads them while it runs.
    f.queue("\x03\x07");  // C-c, then C-g at "to command:"
    EXPECT_EQ(global_set_key(ed, 0, 1), ABORT);
    EXPECT_EQ(bound_name(ed, MapId::Fundamental, 3), "rescan");
    f.queue("\x07");  // C-g at the map name gives FALSE, not ABORT
    EXPECT_EQ(define_key(ed, 0, 1), FALSE);
}

TEST(BindCommands, ANameWithoutFunctionOrMapIsNoMatch) {
    EditorFixture f;
    Editor& ed = f.ed();
    // Completion lets only table names through; a preset reply does not.
    f.queue("\x03");
    // The queued C-c answers the key prompt, and this reply answers the name prompt without
    // passing through completion.
    echo_preset_reply(ed, "fundamental-ish");
    EXPECT_EQ(global_set_key(ed, 0, 1), FALSE);
    EXPECT_EQ(f.echo_line(), "[No match]");
    EXPECT_EQ(bound_name(ed, MapId::Fundamental, 3), "rescan");
}

TEST(BindCommands, RecordingAMacroRefusesEveryBindingCommand) {
    for (const char* name : {"global-set-key", "local-set-key", "global-unset-key", "local-unset-key"}) {
        SCOPED_TRACE(name);
        EditorFixture f;
        // C-x ( starts the recording. No key to bind is typed after the name, since the refusal
        // comes before the key prompt.
        f.type(std::string("\x18(") + mx(name));
        EXPECT_EQ(f.echo_line(), "Can't rebind key in macro");
        EXPECT_FALSE(f.ed().macro.defining);  // the refusal ended the recording
    }
}

TEST(BindCommands, BindingToAMapNameMakesAPrefixKey) {
    EditorFixture f;
    // The names of maps are accepted where a command name is asked for.
    f.type(mx("global-set-key") + "\x03" + "c-x prefix\r");
    // C-c 2 now splits the window like C-x 2.
    f.type("\x03" "2");
    EXPECT_NE(f.ed().windows->next, nullptr);
    // A second help prefix: C-c after it names keys like C-h c.
    f.type(mx("global-set-key") + "\x1c" + "help\r");
    // found_sub_map takes no key and reports on the latest lookup, so it has to be called right
    // after this one.
    EXPECT_EQ(keymap_lookup(f.ed(), mode_map(f.ed(), MapId::Fundamental), 0x1c), nullptr);
    EXPECT_EQ(found_sub_map(f.ed()), map_by_name(f.ed(), "help"));
    f.type("\x1c" "c" "\x18\x02");
    EXPECT_EQ(f.echo_line(), "C-x C-b runs the command list-buffers");
}

TEST(BindCommands, UnknownNameAndMacroRefusal) {
    EditorFixture f;
    // A name that completes to nothing cannot be accepted.
    EXPECT_EQ(f.prompt_after(mx("global-set-key") + "\x03" + "no-such-command\r"),
              "Global set key: C-c to command: no-such-command [No match]");
    // Sets the flag directly, so the refusal is seen without recording a macro first.
    f.ed().macro.defining = true;
    EXPECT_EQ(global_set_key(f.ed(), 0, 1), FALSE);
    EXPECT_EQ(f.echo_line(), "Can't rebind key in macro");
    f.ed().macro.defining = false;
}

TEST(BindCommands, UnsetKeyMakesItUnbound) {
    EditorFixture f;
    f.type(mx("global-unset-key") + CX + "2");
    // Taken after the unset dialogue, so that just the bell of the unbound key is counted.
    int bells = f.bells();
    f.type(std::string(CX) + "2");
    EXPECT_EQ(f.ed().windows->next, nullptr);
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_EQ(f.bells(), bells + 1);
}

TEST(BindCommands, DefineKeyInANamedMap) {
    EditorFixture f;
    f.type(mx("define-key") + "c-x prefix\r" + "3" + "split-window-vertically\r");
    f.type(std::string(CX) + "3");
    EXPECT_NE(f.ed().windows->next, nullptr);
    // An unknown map name can be entered and is then reported, whereas an unknown command name is
    // held at its prompt.
    f.type(mx("define-key") + "nosuch\r");
    EXPECT_EQ(f.echo_line(), "Unknown map nosuch");
}

TEST(BindCommands, PrefixMapThatWouldContainItselfIsRefused) {
    EditorFixture f;
    f.type(mx("define-key") + "c-x prefix\r" + "3" + "c-x prefix\r");
    EXPECT_EQ(f.echo_line(), "Can't bind c-x prefix: the map would contain itself");
    KeyMap* cx = map_by_name(f.ed(), "c-x prefix");
    // Not null means that C-x 3 did not become a prefix key.
    EXPECT_NE(keymap_lookup(f.ed(), cx, '3'), nullptr);
    // Through a chain: ESC z leads to c-x prefix, so C-x z may not lead to ESC.
    f.type(mx("define-key") + "esc prefix\r" + "z" + "c-x prefix\r");
    EXPECT_EQ(keymap_lookup(f.ed(), map_by_name(f.ed(), "esc prefix"), 'z'), nullptr);
    // C-x leads into the c-x prefix map, so this would bind z there. With ESC z already leading
    // back to C-x, the two maps would contain each other, and the search has to follow the chain
    // to notice it.
    f.type(mx("global-set-key") + CX + "z" + "esc prefix\r");
    EXPECT_EQ(f.echo_line(), "Can't bind esc prefix: the map would contain itself");
    EXPECT_NE(keymap_lookup(f.ed(), cx, 'z'), nullptr);
    // A map that does not lead back may be bound anywhere.
    f.type(mx("define-key") + "c-x prefix\r" + "3" + "help\r");
    // Null now means success: C-x 3 leads to the help map.
    EXPECT_EQ(keymap_lookup(f.ed(), cx, '3'), nullptr);
}

TEST(ExecuteExtendedCommand, RunsByNameWithTheArgument) {
    EditorFixture f;
    f.type(mx("split-window-vertically"));
    EXPECT_NE(f.ed().windows->next, nullptr);
    // C-u 3 M-x ... passes the count: the prompt shows it.
    EXPECT_EQ(f.prompt_after("\x15" "3" + std::string(ESC) + "x"), "3 M-x");
    EXPECT_EQ(f.prompt_after("\x15" + std::string(ESC) + "x"), "4 M-x");
}

TEST(ExecuteExtendedCommand, PassesFlagsAndCountAndReturnsTheStatus) {
    EditorFixture f;
    f.set_text("abcdef");
    f.type(std::string("\x15" "3") + mx("forward-c"));  // RET completes the name
    EXPECT_EQ(f.dot(), std::make_pair(0, 3));
    // ESC - gives a count of -1, so the dot goes back from 3 to 2.
    f.type(std::string(ESC) + "-" + mx("forward-char"));  // negative: backward
    EXPECT_EQ(f.dot(), std::make_pair(0, 2));
    int bells = f.bells();
    // Nine is more than the four characters left after offset 2, so the named command fails, and
    // its message and bell come through M-x.
    f.type(std::string("\x15" "9") + mx("forward-char"));
    EXPECT_EQ(f.echo_line(), "End of buffer");
    EXPECT_EQ(f.bells(), bells + 1);
    // C-g at the name prompt ends the command with ABORT, not FALSE.
    f.queue("\x07");
    EXPECT_EQ(execute_extended_command(f.ed(), 0, 1), ABORT);
}

TEST(ExecuteExtendedCommand, PrefixMapNamesAndUnknownNamesDoNotRun) {
    EditorFixture f;
    // A map name gets through the prompt, as the binding commands need it to, but there is no
    // function to run. An unknown name does not get that far and stays at the prompt.
    f.type(mx("esc prefix"));
    EXPECT_EQ(f.echo_line(), "[No match]");
    EXPECT_EQ(f.prompt_after(mx("frobnicate")), "M-x frobnicate [No match]");
}

}  // namespace
}  // namespace qe::test
