// Key reading, numeric arguments and the commands that insert typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "core/editor.h"
#include "core/keyboard.h"
#include "core/keymap.h"
#include "core/macro.h"
#include "core/reply.h"
#include "display/echo.h"
#include "text/line.h"
#include "support/command_recorder.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

// Binds key in map to the recorder and forgets earlier calls.
void bind_recorder(Editor& ed, KeyMap* map, KeyCode key) {
    ASSERT_EQ(bind_key(ed, map, key, recorder), TRUE);
    seen = {};
}

TEST(ReadKey, BackspaceSwapAndMetaTranslation) {
    EditorFixture f;
    Editor& ed = f.ed();
    auto read = [&](std::string keys) {
        f.queue(keys);
        std::vector<KeyCode> got;
        while (!ed.term.script.empty() || !ed.term.pushed.empty() || ed.keyboard.key_pending) got.push_back(read_key(ed));
        return got;
    };
    EXPECT_EQ(read("\x08\x7f" "a"), (std::vector<KeyCode>{8, 127, 'a'}));
    ed.keyboard.backspace_swap = true;
    EXPECT_EQ(read("\x08\x7f" "a"), (std::vector<KeyCode>{127, 8, 'a'}));
    // A pushed-back key is not swapped a second time; a meta key's own key is swapped.
    unread_key(ed, KEY_DEL);
    EXPECT_EQ(read_key(ed), KEY_DEL);
    ed.term.pushed.push_back(META | 8);
    EXPECT_EQ(read(""), (std::vector<KeyCode>{KEY_ESC, KEY_DEL}));
    ed.keyboard.backspace_swap = false;

    // A meta key reads as ESC and then the key.
    ed.term.pushed.push_back(META | 'a');
    EXPECT_EQ(read(""), (std::vector<KeyCode>{KEY_ESC, 'a'}));

    // Pushing the ESC back recombines it with its key.
    ed.term.pushed.push_back(META | 'b');
    EXPECT_EQ(read_key(ed), KEY_ESC);
    unread_key(ed, KEY_ESC);
    EXPECT_TRUE(ed.keyboard.key_pending);
    EXPECT_EQ(ed.keyboard.pending, META | 'b');
    EXPECT_EQ(read(""), (std::vector<KeyCode>{KEY_ESC, 'b'}));

    // Otherwise a pushed-back key is read again as it was.
    unread_key(ed, KEY_ESC);
    EXPECT_EQ(read_key(ed), KEY_ESC);
    EXPECT_FALSE(ed.keyboard.key_pending);
    unread_key(ed, 'c');
    EXPECT_EQ(read_key(ed), 'c');

    // With meta keys off the key comes whole, and ESC stays ESC.
    ed.keyboard.meta_keys = false;
    ed.term.pushed.push_back(META | 'a');
    EXPECT_EQ(read_key(ed), META | 'a');
    unread_key(ed, 'd');
    unread_key(ed, KEY_ESC);
    EXPECT_EQ(read_key(ed), KEY_ESC);
}

TEST(ReadKey, SwappedBackspaceReachesTheOtherBindings) {
    EditorFixture f;
    Editor& ed = f.ed();
    bind_recorder(ed, mode_map(ed, MapId::Fundamental), KEY_DEL);
    bind_recorder(ed, mode_map(ed, MapId::Help), 'z');
    f.type("\x08z\x7f");
    EXPECT_EQ(seen.calls, 2);  // C-h z in help, DEL in the global map
    EXPECT_EQ(seen.keys, (std::vector<KeyCode>{KEY_DEL}));
    ed.keyboard.backspace_swap = true;
    seen = {};
    f.type("\x7fz");
    EXPECT_EQ(seen.keys, (std::vector<KeyCode>{8, 'z'}));
    f.type("\x08");
    EXPECT_EQ(seen.keys, (std::vector<KeyCode>{KEY_DEL}));
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(f.text(), "");
    // C-q 1 C-h: the C-h that ends the octal value runs as the DEL it was read as.
    f.type("\x11" "1\x08");
    EXPECT_EQ(seen.calls, 3);
    EXPECT_EQ(seen.keys, (std::vector<KeyCode>{KEY_DEL}));
    EXPECT_EQ(f.text(), "\x01");
}

TEST(ReadKey, MetaKeyRunsItsEscBinding) {
    EditorFixture f;
    f.ed().term.pushed.push_back(META | '5');  // M-5 x
    f.type("x");
    EXPECT_EQ(f.text(), "xxxxx");
}

// The flag word and count that argument prefixes give the next command.
TEST(NumericArgument, FlagsAndCounts) {
    struct Case {
        const char* keys;
        int flags, count;
    } cases[] = {
        {"\x03", 0, 1},
        {"\x15\x03", arg::UNIVERSAL, 4},
        {"\x15\x15\x03", arg::UNIVERSAL, 16},
        {"\x15\x15\x15\x03", arg::UNIVERSAL, 64},
        {"\x15" "12\x03", arg::DIGITS, 12},
        {"\x15" "0\x03", arg::DIGITS, 0},
        {"\x15-\x03", arg::NEGATIVE, -4},
        {"\x15\x15-\x03", arg::NEGATIVE, -16},
        {"\x15-5\x03", arg::NEGATIVE, -5},
        {"\x1b-\x03", arg::NEGATIVE, -1},
        {"\x1b-3\x03", arg::NEGATIVE, -3},
        {"\x1b-00\x03", arg::NEGATIVE, -1},  // a zero value takes the count
        {"\x1b" "5\x03", arg::DIGITS, 5},
        {"\x1b" "123\x03", arg::DIGITS, 123},
        {"\x15\x1b" "5\x03", arg::DIGITS, 5},
        {"\x1b" "5\x15\x03", arg::UNIVERSAL, 4},  // C-u after digits starts over at 4
    };
    // The same through a minor mode, whose map passes every one of these keys down.
    for (bool minor_mode : {false, true}) {
        for (const Case& c : cases) {
            EditorFixture f;
            Buffer* bp = f.ed().cb();
            if (minor_mode) bp->modes[++bp->top_mode] = mode_row(f.ed(), MapId::Fill);
            bind_recorder(f.ed(), mode_map(f.ed(), MapId::Fundamental), ctrl('c'));
            f.type(c.keys);
            SCOPED_TRACE(::testing::Message() << c.keys << (minor_mode ? " in fill mode" : ""));
            EXPECT_EQ(seen.calls, 1);
            EXPECT_EQ(seen.flags, c.flags);
            EXPECT_EQ(seen.count, c.count);
            EXPECT_EQ(seen.keys, (std::vector<KeyCode>{ctrl('c')}));
            EXPECT_EQ(f.bells(), 0);
        }
    }
}

TEST(NumericArgument, RepeatsSelfInsertion) {
    struct Case {
        const char* keys;
        std::string text;
        int bells;
    } cases[] = {
        {"\x15" "12x", std::string(12, 'x'), 0},
        {"\x15\x15x", std::string(16, 'x'), 0},
        {"\x15x", "xxxx", 0},
        {"\x1b" "5x", "xxxxx", 0},
        {"\x15" "0x", "", 0},  // count 0 succeeds
        {"\x15-x", "", 1},     // count -4 fails
        {"\x1b-3x", "", 1},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.text) << c.keys;
        EXPECT_EQ(f.bells(), c.bells) << c.keys;
        EXPECT_EQ(f.echo_line(), "") << c.keys;  // FALSE rings the bell without "Quit"
    }
}

TEST(SelfInsert, CountZeroNegativeAndReadOnly) {
    EditorFixture f;
    Editor& ed = f.ed();
    key_sequence_reset(ed);
    key_sequence_add(ed, 'x');
    EXPECT_EQ(self_insert_command(ed, arg::DIGITS, 0), TRUE);
    EXPECT_EQ(self_insert_command(ed, arg::NEGATIVE, -1), FALSE);
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(self_insert_command(ed, arg::DIGITS, 3), TRUE);
    EXPECT_EQ(f.text(), "xxx");

    ed.cb()->flags |= bflag::READONLY;
    f.type("y");
    EXPECT_EQ(f.text(), "xxx");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.bells(), 0);
}

TEST(SelfInsert, NewlineSplitsTheLine) {
    EditorFixture f;
    f.set_text("ab");
    f.ed().cw()->dot_offset = 1;
    f.type("\x1b" "2\x11\x0a");  // ESC 2 C-q C-j
    EXPECT_EQ(f.text(), "a\n\nb");
    EXPECT_EQ(f.dot(), std::make_pair(2, 0));
}

TEST(SelfInsert, TwoByteCharacterTypedAsTwoBytes) {
    EditorFixture f;
    Editor& ed = f.ed();
    f.queue("\xa4\xa2");
    EXPECT_EQ(f.step(), TRUE);
    EXPECT_TRUE(ed.keyboard.lead_byte_pending);
    EXPECT_EQ(f.step(), TRUE);
    EXPECT_FALSE(ed.keyboard.lead_byte_pending);
    f.type("a\xa4\xa4");
    EXPECT_EQ(f.text(), "\xa4\xa2" "a\xa4\xa4");
    EXPECT_EQ(f.dot(), std::make_pair(0, 5));
    EXPECT_FALSE(ed.keyboard.lead_byte_pending);
}

// Overwrite mode replaces bytes up to the end of the line, then inserts.
TEST(SelfInsert, Overwrite) {
    struct Case {
        const char* before;
        const char* keys;
        const char* after;
        int dot;
    } cases[] = {
        {"abc", "xy", "xyc", 2},
        {"ab", "xyz", "xyz", 3},
        {"abcdef", "\x1b" "3x", "xxxdef", 3},
        {"ab", "\x1b" "4x", "xxxx", 4},
        {"\xa4\xa2z", "x", "x z", 1},          // the orphaned second byte becomes a space
        {"\xa4\xa2", "x", "x ", 1},
        {"\xa4\xa2\xa4\xa4", "x", "x \xa4\xa4", 1},
        {"abc", "\xa4\xa2", "\xa4\xa2" "c", 2},  // a 2-byte character over two ASCII bytes
        {"\xa4\xa2\xa4\xa4", "\xa4\xa6", "\xa4\xa6\xa4\xa4", 2},
        {"", "a", "a", 1},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.set_text(c.before);
        f.ed().cb()->flags |= bflag::OVERWRITE;
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.after) << c.before << " " << c.keys;
        EXPECT_EQ(f.dot(), std::make_pair(0, c.dot)) << c.before << " " << c.keys;
        EXPECT_TRUE(f.ed().cb()->changed());
    }
}

TEST(QuotedInsert, ControlKeysAndOctalValues) {
    struct Case {
        const char* keys;
        std::string text;
    } cases[] = {
        {"\x11\x13", "\x13"},          // C-q C-s
        {"\x11\x07", "\x07"},          // C-q C-g
        {"\x11" "101", "A"},           // octal 101
        {"\x11" "1012", "A2"},         // three digits at most
        {"\x11" "7z", "\x07z"},        // the value ends at the next key
        {"\x11" "8", "8"},             // not an octal digit
        {"\x11" "12x", "\nx"},         // octal 12 is a line break; x runs as a command
        {"\x11" "12\x15" "3y", "\nyyy"},
        {"\x1b" "3\x11\x01", "\x01\x01\x01"},  // the count is kept
        {"\x11\xa4\xa2", "\xa4\xa2"},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.text) << c.keys;
        EXPECT_EQ(f.bells(), 0) << c.keys;
    }
}

TEST(Insert, AsksForTextAndInsertsItCountTimes) {
    EditorFixture f;
    Editor& ed = f.ed();
    f.queue("ab\r");
    EXPECT_EQ(insert(ed, arg::DIGITS, 2), TRUE);
    EXPECT_EQ(f.text(), "abab");
    EXPECT_EQ(ed.core.this_command & cmdflag::MACRO_INSERT, 0);

    f.queue("c\r");
    EXPECT_EQ(insert(ed, 0, 1), TRUE);
    EXPECT_EQ(f.text(), "ababc");
    EXPECT_NE(ed.core.this_command & cmdflag::MACRO_INSERT, 0);

    f.queue("\r");
    EXPECT_EQ(insert(ed, 0, 1), FALSE);
    f.queue("x\x07");
    EXPECT_EQ(insert(ed, 0, 1), ABORT);
    EXPECT_EQ(f.text(), "ababc");

    ed.cb()->flags |= bflag::READONLY;
    EXPECT_EQ(insert(ed, 0, 1), TRUE);
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
}

// A replayed `insert` takes its text from the macro's text lines, one line
// per run, and leaves the next line to whatever reads a reply after it.
TEST(Insert, ReplayedInsertUsesTheNextMacroTextLine) {
    for (bool read_only : {false, true}) {
        EditorFixture f;
        Editor& ed = f.ed();
        MacroState& m = ed.macro;
        m.text = line_alloc_exact(ed, 0);
        ASSERT_NE(m.text, nullptr);
        m.text->fwd = m.text->back = m.text;
        const unsigned char first[] = "a\nb";
        const unsigned char second[] = "next";
        ASSERT_EQ(macro_add_text(ed, first, 3), TRUE);
        ASSERT_EQ(macro_add_text(ed, second, 4), TRUE);
        m.current = m.text->fwd;
        m.replaying = true;
        if (read_only) ed.cb()->flags |= bflag::READONLY;

        EXPECT_EQ(insert(ed, arg::ANY, 2), TRUE);
        EXPECT_EQ(f.text(), read_only ? "" : "a\nba\nb");
        char reply[16];
        EXPECT_EQ(echo_read(ed, "File: ", reply, sizeof reply), TRUE);
        EXPECT_STREQ(reply, "next") << read_only;
        m.replaying = false;
    }
}

TEST(Insert, ShowsThePrompt) {
    EditorFixture f;
    f.queue("ab");
    EXPECT_EQ(insert(f.ed(), 0, 1), ABORT);  // keys run out: C-g
    EXPECT_EQ(f.echo_line(), "Insert: ab");
}

TEST(ModeSwitches, ToggleOrFollowTheArgument) {
    struct Case {
        int (*command)(Editor&, int, int);
        int flags, count;
        const char* message;
    } cases[] = {
        {meta_key_mode, 0, 1, "Meta keys disabled"},
        {meta_key_mode, 0, 1, "Meta keys enabled"},
        {meta_key_mode, arg::UNIVERSAL, 4, "Meta keys enabled"},
        {meta_key_mode, arg::DIGITS, 0, "Meta keys disabled"},
        {meta_key_mode, arg::DIGITS, 0, "Meta keys disabled"},
        {meta_key_mode, arg::NEGATIVE, -1, "Meta keys disabled"},
        {meta_key_mode, arg::DIGITS, 1, "Meta keys enabled"},
        {bsmap_mode, 0, 1, "Backspace mapping enabled"},
        {bsmap_mode, 0, 1, "Backspace mapping disabled"},
        {bsmap_mode, arg::DIGITS, 2, "Backspace mapping enabled"},
        {bsmap_mode, arg::NEGATIVE, -4, "Backspace mapping disabled"},
    };
    EditorFixture f;
    for (const Case& c : cases) {
        EXPECT_EQ(c.command(f.ed(), c.flags, c.count), TRUE);
        EXPECT_EQ(f.echo_line(), c.message);
    }
    EXPECT_TRUE(f.ed().keyboard.meta_keys);
    EXPECT_FALSE(f.ed().keyboard.backspace_swap);
    bsmap_mode(f.ed(), 0, 1);
    EXPECT_TRUE(f.ed().keyboard.backspace_swap);
}

}  // namespace
}  // namespace qe::test

namespace qe::test {
namespace {

TEST(SelfInsert, AFirstByteAloneWaitsOnlyUntilAnotherCommand) {
    // The display waits for the second byte of a character typed in two
    // keys; after a first byte alone and then a motion, the screen follows.
    EditorFixture f;
    f.set_text("abc");
    f.type("\x05\xb0");  // C-e, a first byte alone
    f.type("\x01");      // C-a
    EXPECT_EQ(f.screen().cursor_row(), 0);
    EXPECT_EQ(f.screen().cursor_col(), 0);
    EXPECT_FALSE(f.ed().keyboard.lead_byte_pending);
}

}  // namespace
}  // namespace qe::test
