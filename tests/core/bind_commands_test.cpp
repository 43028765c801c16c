#include <gtest/gtest.h>

#include "core/commands.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

constexpr const char* ESC = "\x1b";
constexpr const char* CX = "\x18";

std::string mx(const std::string& name) { return std::string(ESC) + "x" + name + "\r"; }

TEST(BindCommands, GlobalSetKeyBindsInEveryFundamentalBuffer) {
    EditorFixture f;
    // C-c to other-window, then C-x 2 and C-c switch windows.
    f.type(mx("global-set-key") + "\x03" + "other-window\r");
    EXPECT_EQ(command_name_of(keymap_lookup(f.ed(), mode_map(f.ed(), MapId::Fundamental), 3)),
              std::string("other-window"));
    f.type(std::string(CX) + "2");
    Window* top = f.ed().core.windows;
    ASSERT_EQ(f.ed().cw(), top);
    f.type("\x03");
    EXPECT_EQ(f.ed().cw(), top->next);
}

TEST(BindCommands, PromptShowsKeysOfTheSequence) {
    EditorFixture f;
    EXPECT_EQ(f.prompt_after(mx("global-set-key") + CX), "Global set key: C-x-");
    EXPECT_EQ(f.prompt_after(mx("global-set-key") + CX + "2"), "Global set key: C-x 2 to command:");
}

TEST(BindCommands, BindingToAMapNameMakesAPrefixKey) {
    EditorFixture f;
    f.type(mx("global-set-key") + "\x03" + "c-x prefix\r");
    // C-c 2 now splits the window like C-x 2.
    f.type("\x03" "2");
    EXPECT_NE(f.ed().core.windows->next, nullptr);
}

TEST(BindCommands, UnknownNameAndMacroRefusal) {
    EditorFixture f;
    // A name that completes to nothing cannot be accepted.
    EXPECT_EQ(f.prompt_after(mx("global-set-key") + "\x03" + "no-such-command\r"),
              "Global set key: C-c to command: no-such-command [No match]");
    f.ed().macro.defining = true;
    EXPECT_EQ(global_set_key(f.ed(), 0, 1), FALSE);
    EXPECT_EQ(f.echo_line(), "Can't rebind key in macro");
    f.ed().macro.defining = false;
}

TEST(BindCommands, UnsetKeyMakesItUnbound) {
    EditorFixture f;
    f.type(mx("global-unset-key") + CX + "2");
    int bells = f.bells();
    f.type(std::string(CX) + "2");
    EXPECT_EQ(f.ed().core.windows->next, nullptr);
    EXPECT_EQ(f.echo_line(), "Quit");
    EXPECT_EQ(f.bells(), bells + 1);
}

TEST(BindCommands, DefineKeyInANamedMap) {
    EditorFixture f;
    f.type(mx("define-key") + "c-x prefix\r" + "3" + "split-window-vertically\r");
    f.type(std::string(CX) + "3");
    EXPECT_NE(f.ed().core.windows->next, nullptr);
    f.type(mx("define-key") + "nosuch\r");
    EXPECT_EQ(f.echo_line(), "Unknown map nosuch");
}

TEST(BindCommands, PrefixMapThatWouldContainItselfIsRefused) {
    EditorFixture f;
    f.type(mx("define-key") + "c-x prefix\r" + "3" + "c-x prefix\r");
    EXPECT_EQ(f.echo_line(), "Can't bind c-x prefix: the map would contain itself");
    KeyMap* cx = map_by_name(f.ed(), "c-x prefix");
    EXPECT_NE(keymap_lookup(f.ed(), cx, '3'), nullptr);
}

TEST(ExecuteExtendedCommand, RunsByNameWithTheArgument) {
    EditorFixture f;
    f.type(mx("split-window-vertically"));
    EXPECT_NE(f.ed().core.windows->next, nullptr);
    // C-u 3 M-x ... passes the count: the prompt shows it.
    EXPECT_EQ(f.prompt_after("\x15" "3" + std::string(ESC) + "x"), "3 M-x");
}

TEST(ExecuteExtendedCommand, PrefixMapNamesAndUnknownNamesDoNotRun) {
    EditorFixture f;
    f.type(mx("esc prefix"));
    EXPECT_EQ(f.echo_line(), "[No match]");
    EXPECT_EQ(f.prompt_after(mx("frobnicate")), "M-x frobnicate [No match]");
}

}  // namespace
}  // namespace qe::test
