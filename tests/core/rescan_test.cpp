// Keys that a map does not bind: passing them down to lower modes, the
// lower-case retry after a prefix, and sequences bound nowhere.
#include <gtest/gtest.h>

#include "core/editor.h"
#include "core/keymap.h"
#include "support/command_recorder.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

// Puts the named mode maps above fundamental in the current buffer.
void add_modes(EditorFixture& f, std::initializer_list<MapId> ids) {
    Buffer* bp = f.ed().cb();
    for (MapId id : ids) bp->modes[++bp->top_mode] = mode_row(f.ed(), id);
}

void bind(Editor& ed, KeyMap* map, KeyCode key, CommandFn fn, KeyMap* sub = nullptr) {
    ASSERT_EQ(bind_key(ed, map, key, fn, sub), TRUE);
}

TEST(Rescan, UpperCaseAfterAPrefixRunsTheLowerCaseBinding) {
    for (bool minor_mode : {false, true}) {
        EditorFixture f;
        if (minor_mode) add_modes(f, {MapId::Fill});
        f.type("\x18" "2");  // two windows
        Window* top = f.ed().windows;
        ASSERT_NE(top->next, nullptr);
        ASSERT_EQ(f.ed().cw(), top);
        f.type("\x18O");
        EXPECT_EQ(f.ed().cw(), top->next) << minor_mode;
        f.type("\x18o");
        EXPECT_EQ(f.ed().cw(), top) << minor_mode;
        EXPECT_EQ(f.bells(), 0);
    }
}

TEST(Rescan, LowerCaseRetryIntoAPrefixKeyReadsTheRestOfTheSequence) {
    EditorFixture f;
    Editor& ed = f.ed();
    KeyMap* sub = keymap_new(ed, 4, rescan);
    bind(ed, sub, 'z', recorder);
    bind(ed, mode_map(ed, MapId::CtlX), 'j', nullptr, sub);
    seen = {};
    f.type("\x18Jz");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.keys, (std::vector<KeyCode>{24, 'J', 'z'}));
    EXPECT_EQ(f.text(), "");
}

TEST(Rescan, KeysAMinorModeDoesNotBindFallToFundamental) {
    for (MapId mode : {MapId::Fill, MapId::C}) {
        EditorFixture f;
        add_modes(f, {mode});
        // Letters, a bar that the C map leaves unbound inside one of its
        // ranges, and a C-x sequence.
        f.type("Ab|");
        EXPECT_EQ(f.text(), "Ab|");
        f.type("\x18" "2");
        EXPECT_NE(f.ed().windows->next, nullptr);
        EXPECT_EQ(f.bells(), 0);
    }
}

TEST(Rescan, ATopModeBindingWinsAndLowerModesSeeTheRest) {
    EditorFixture f;
    Editor& ed = f.ed();
    add_modes(f, {MapId::Fill});
    bind(ed, mode_map(ed, MapId::Fill), 'q', recorder);
    seen = {};
    f.type("qQw");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(f.text(), "Qw");
}

// A mode that binds a shorter prefix of the sequence to a command does not
// run that command for the longer sequence.
TEST(Rescan, AModeBindingOnlyAPrefixOfTheSequenceIsPassedOver) {
    EditorFixture f;
    Editor& ed = f.ed();
    add_modes(f, {MapId::Indent, MapId::Fill});
    KeyMap* sub = keymap_new(ed, 4, rescan);
    bind(ed, sub, 'z', recorder);
    bind(ed, mode_map(ed, MapId::Fill), ctrl('x'), nullptr, sub);
    bind(ed, mode_map(ed, MapId::Indent), ctrl('x'), recorder);
    seen = {};
    f.type("\x18" "2");  // fill: prefix, no '2'; indent: C-x alone; fundamental: C-x 2
    EXPECT_EQ(seen.calls, 0);
    EXPECT_NE(ed.windows->next, nullptr);
    f.type("\x18z");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(f.bells(), 0);
}

TEST(Rescan, ASequenceBoundNowhereQuitsWithTheBell) {
    struct Case {
        bool minor_mode;
        const char* keys;
    } cases[] = {
        {false, "\x03"},         // C-c
        {false, "\x18\x04"},     // C-x C-d, an unbound cell
        {false, "\x18" "3"},
        {false, "\x18Z"},        // no z either
        {false, "\x18" "4a"},    // a key of no range in a prefix map
        {true, "\x03"},
        {true, "\x18\x04"},
        {true, "\x18Z"},
        {true, "\x18\x0bh"},    // C-x C-k h
    };
    for (const Case& c : cases) {
        EditorFixture f;
        if (c.minor_mode) add_modes(f, {MapId::Fill});
        f.queue(c.keys);
        EXPECT_EQ(f.step(), ABORT) << c.keys;
        EXPECT_EQ(f.echo_line(), "Quit") << c.keys;
        EXPECT_EQ(f.bells(), 1) << c.keys;
        EXPECT_EQ(f.text(), "") << c.keys;
        EXPECT_TRUE(f.ed().term.script.empty()) << c.keys;
    }
}

}  // namespace
}  // namespace qe::test
