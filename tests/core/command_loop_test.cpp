// One round of the command loop: the flag words and the failure path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/commands.h"
#include "core/editor.h"
#include "japanese/kanji.h"
#include "support/command_recorder.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

TEST(CommandLoop, ThisCommandWordBecomesTheLastCommandWord) {
    EditorFixture f;
    Editor& ed = f.ed();
    KeyMap* global = mode_map(ed, MapId::Fundamental);
    ASSERT_EQ(bind_key(ed, global, ctrl('c'), recorder), TRUE);
    ASSERT_EQ(bind_key(ed, global, ctrl('\\'), insert), TRUE);
    f.type("\x1c" "ab\r");  // insert with count 1 sets the macro-insert bit
    EXPECT_EQ(f.text(), "ab");
    seen = {};
    f.type("\x03");
    EXPECT_EQ(seen.last_command, cmdflag::MACRO_INSERT);
    f.type("\x03");
    EXPECT_EQ(seen.last_command, 0);
}

// FALSE rings the bell without a message, ABORT adds "Quit"; both end a
// macro recording and drop a half-read 2-byte key.
TEST(CommandLoop, FailureRingsTheBellAndEndsRecording) {
    struct Case {
        const char* keys;
        int status;
        const char* echo;
    } cases[] = {
        {"\x15-\xa4\xa2", FALSE, ""},  // C-u - and the first byte of a 2-byte key: count -4
        {"\x07", ABORT, "Quit"},
        {"\x03", ABORT, "Quit"},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.ed().macro.defining = true;
        f.queue(c.keys);
        EXPECT_EQ(f.step(), c.status) << c.keys;
        EXPECT_EQ(f.bells(), 1) << c.keys;
        EXPECT_EQ(f.echo_line(), c.echo) << c.keys;
        EXPECT_FALSE(f.ed().macro.defining) << c.keys;
        EXPECT_FALSE(f.ed().kanji.input_pending) << c.keys;
        f.type("b");
        EXPECT_EQ(f.text(), "b") << c.keys;
    }
}

// A filter sees each command before it runs: a call it changes runs as
// changed and is recorded in a macro; a command it leaves out neither runs,
// nor is recorded, nor counts as a failure.
TEST(CommandLoop, AFilterChangesTheCallOrLeavesTheCommandOut) {
    EditorFixture f;
    Editor& ed = f.ed();
    ASSERT_EQ(bind_key(ed, mode_map(ed, MapId::Fundamental), ctrl('c'), recorder), TRUE);
    CommandFilter filter = [](Editor&, CommandCall& call) {
        if (call.fn == recorder) {
            call.flags = arg::DIGITS;
            call.count = 7;
        } else if (call.fn == keyboard_quit) {
            call.fn = nullptr;
        }
    };
    ed.macro.defining = true;
    seen = {};
    CommandCall ran;
    f.queue("\x03");
    EXPECT_EQ(command_loop_step(ed, filter, &ran), TRUE);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.flags, arg::DIGITS);
    EXPECT_EQ(seen.count, 7);
    EXPECT_EQ(ran.fn, CommandFn(recorder));
    EXPECT_EQ(ran.count, 7);
    ASSERT_EQ(ed.macro.count, 1);
    EXPECT_EQ(ed.macro.entries[0].fn, CommandFn(recorder));

    f.queue("\x07");
    EXPECT_EQ(command_loop_step(ed, filter, &ran), TRUE);
    EXPECT_EQ(ran.fn, nullptr);
    EXPECT_EQ(f.bells(), 0);
    EXPECT_EQ(f.echo_line(), "");
    EXPECT_TRUE(ed.macro.defining);
    EXPECT_EQ(ed.macro.count, 1);
}

// A changed file buffer left unsaved makes C-x C-c ask before leaving; any
// answer but yes stays in the editor with TRUE.
TEST(CommandLoop, ExitWithAnUnsavedFileAsksAndStaysOnNo) {
    EditorFixture f;
    Buffer* bp = f.ed().cb();
    std::strcpy(bp->file_name, "/nonexistent/notes");
    f.type("abc");
    EXPECT_EQ(f.prompt_after("\x18\x03"), "Save file /nonexistent/notes? (y or n)");
    EXPECT_EQ(f.prompt_after("\x18\x03n"), "Some modified buffers exist, really exit? (yes or no)");
    int bells = f.bells();
    for (const char* answer : {"no\r", "\x07"}) {
        f.queue(std::string("\x18\x03n") + answer);
        EXPECT_EQ(f.step(), TRUE) << answer;
        EXPECT_EQ(f.bells(), bells) << answer;
    }
    EXPECT_TRUE(bp->changed());
}

}  // namespace
}  // namespace qe::test
