// Function keys and pastes driven through the command loop: their default
// bindings, their names in help and prompts, rebinding, macros, and a paste
// that arrives as the text that was copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "core/keymap.h"
#include "japanese/kanji.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

const char UP[] = "\x1b[A";
const char DOWN[] = "\x1b[B";
const char RIGHT[] = "\x1bOC";  // the keypad's application form
const char LEFT[] = "\x1b[D";
const char DELETE[] = "\x1b[3~";
const char C_X[] = "\x18";

std::string paste(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

TEST(FunctionKeys, DefaultBindingsInTheGlobalMap) {
    Editor ed;
    const std::pair<KeyCode, const char*> cases[] = {
        {KEY_UP, "previous-line"}, {KEY_DOWN, "next-line"},       {KEY_LEFT, "backward-char"},
        {KEY_RIGHT, "forward-char"}, {KEY_HOME, "beginning-of-line"}, {KEY_END, "end-of-line"},
        {KEY_PRIOR, "scroll-down"}, {KEY_NEXT, "scroll-up"},      {KEY_DELETE, "delete-char"},
        {KEY_INSERT, "overwrite-mode"}, {KEY_UNKNOWN, nullptr},
    };
    KeyMap* global = mode_map(ed, MapId::Fundamental);
    for (const auto& [key, name] : cases) {
        SCOPED_TRACE(key);
        CommandFn want = name ? command_by_name(name) : nullptr;
        EXPECT_EQ(keymap_lookup(ed, global, key), want ? want : CommandFn(rescan));
    }
}

TEST(FunctionKeys, MoveAndDeleteAsTheirCommands) {
    struct Case {
        std::string keys;
        std::string text;
        std::pair<int, int> dot;
    };
    const Case cases[] = {
        {std::string(DOWN) + RIGHT + RIGHT, "abc\ndef\nghi", {1, 2}},
        {std::string(DOWN) + DOWN + UP + "\x1b[F", "abc\ndef\nghi", {1, 3}},
        {std::string(DOWN) + "\x1bOF" + LEFT + "\x1b[H", "abc\ndef\nghi", {1, 0}},
        {std::string(DOWN) + "\x1b[1~" + DELETE + DELETE, "abc\nf\nghi", {1, 0}},
        {std::string(DOWN) + "\x1b[4~" + DELETE, "abc\ndefghi", {1, 3}},  // at the line end: joins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        f.set_text("abc\ndef\nghi");
        f.type(c.keys);
        EXPECT_EQ(f.text(), c.text);
        EXPECT_EQ(f.dot(), c.dot);
        EXPECT_EQ(f.bells(), 0);
    }
}

TEST(FunctionKeys, PageDownAndUpScrollByScreens) {
    EditorFixture f(12, 40);  // a window of 10 rows
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
    f.set_text(text);
    f.type("\x1b[6~");
    EXPECT_EQ(f.row(0), "line 8");
    f.type("\x1b[6~");
    EXPECT_EQ(f.row(0), "line 16");
    f.type("\x1b[5~");
    EXPECT_EQ(f.row(0), "line 8");
}

TEST(FunctionKeys, OtherSequencesInsertNothing) {
    EditorFixture f;
    f.type("a\x1b[1;5A\x1b[15~\x1bOPb");
    EXPECT_EQ(f.text(), "ab");
    EXPECT_EQ(f.bells(), 3);  // each is an unbound key
    EXPECT_EQ(f.echo_line(), "Quit");
}

// ESC [ runs what the esc prefix binds to "[" when nothing follows it in
// time (here beginning-of-buffer, to see it run).
TEST(FunctionKeys, EscapeAndBracketWithoutMoreAreTwoKeys) {
    EditorFixture f;
    keymap_bind(f.ed(), mode_map(f.ed(), MapId::Esc), '[', command_by_name("beginning-of-buffer"), nullptr);
    f.set_text("one\n\ntwo");
    f.type("\x1b>");
    f.type("\x1b[");  // nothing came after it
    EXPECT_EQ(f.dot(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(f.prompt_after("\x1bx"), "M-x");
}

TEST(FunctionKeys, NamedInHelp) {
    EditorFixture f;
    f.type(std::string("\x08" "c") + UP);
    EXPECT_EQ(f.echo_line(), "up runs the command previous-line");
    f.type(std::string("\x08" "c") + "\x1b[15~");
    EXPECT_EQ(f.echo_line(), "unknown is not bound to any function");
    f.type(std::string("\x08" "c") + C_X + DELETE);
    EXPECT_EQ(f.echo_line(), "C-x delete is not bound to any function");

    f.type("\x08" "b");
    std::vector<std::string> lines = buffer_lines(buffer_find(f.ed(), "*help*", false));
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("up              previous-line"));
    EXPECT_TRUE(has("next            scroll-up"));
    EXPECT_TRUE(has("delete          delete-char"));
    EXPECT_TRUE(has("SPC .. ~        self-insert-command"));
    // Neither the function keys without a binding nor a gap up to them.
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("unknown", 0), 0u) << line;
        EXPECT_NE(line.rfind("0200", 0), 0u) << line;
    }
}

TEST(FunctionKeys, ReboundLikeAnyKey) {
    EditorFixture f;
    f.set_text("one two three");
    EXPECT_EQ(f.prompt_after(std::string("\x1bxglobal-set-key\r") + RIGHT),
              "Global set key: right to command:");
    f.type(std::string("\x1bxglobal-set-key\r") + RIGHT + "forward-word\r");
    f.type(RIGHT);
    EXPECT_EQ(f.dot(), (std::pair<int, int>{0, 3}));

    // A function key after a prefix key, in a prefix map.
    f.type(std::string("\x1bxdefine-key\rc-x prefix\r") + UP + "end-of-line\r");
    f.type(std::string(C_X) + UP);
    EXPECT_EQ(f.dot(), (std::pair<int, int>{0, 13}));

    f.type(std::string("\x1bxglobal-unset-key\r") + RIGHT);
    f.type("\x01");
    f.type(RIGHT);
    EXPECT_EQ(f.dot(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(f.echo_line(), "Quit");
}

TEST(FunctionKeys, InAPromptOnlyDeleteEdits) {
    EditorFixture f;
    int bells = f.bells();
    EXPECT_EQ(f.prompt_after(std::string("\x1bx") + "abc" + LEFT + UP + DELETE + "\x1b[2~" + "\x11" + DOWN + "d"),
              "M-x abd");
    EXPECT_EQ(f.bells() - bells, 5);  // left, up, insert, the quoted down, and the quit at the end
}

TEST(FunctionKeys, MacrosReplayThem) {
    EditorFixture f;
    f.set_text("abc\ndef\nghi\njkl");
    f.type(std::string(C_X) + "(" + DOWN + RIGHT + C_X + ")");
    EXPECT_EQ(f.dot(), (std::pair<int, int>{1, 1}));
    f.type(std::string(C_X) + "e");
    EXPECT_EQ(f.dot(), (std::pair<int, int>{2, 2}));
}

TEST(Paste, InsertsTheTextAsItStands) {
    EditorFixture f;
    f.set_text("old");
    Buffer* bp = f.ed().cb();
    // Overwrite and auto-fill on, and the mode maps with electric and
    // indenting keys over the global map: typed, this text would change.
    bp->flags |= bflag::OVERWRITE | bflag::AUTOFILL;
    bp->modes[1] = mode_row(f.ed(), MapId::Fill);
    bp->modes[2] = mode_row(f.ed(), MapId::Indent);
    bp->modes[3] = mode_row(f.ed(), MapId::C);
    bp->top_mode = 3;
    keymap_bind(f.ed(), mode_map(f.ed(), MapId::C), '{', command_by_name("newline"), nullptr);
    f.queue(paste("int f() {\r\n\tif (x) {\r  y;  }\n}\r\n") + "!");
    EXPECT_EQ(f.step(), TRUE);  // the whole paste is one command
    EXPECT_EQ(f.text(), "int f() {\n\tif (x) {\n  y;  }\n}\nold");
    EXPECT_EQ(f.dot(), (std::pair<int, int>{4, 0}));
    f.type("");
    EXPECT_EQ(f.text(), "int f() {\n\tif (x) {\n  y;  }\n}\n!ld");  // typing still overwrites
}

TEST(Paste, ConvertsFromTheKeyboardCode) {
    EditorFixture f;
    f.type(paste("\xa4\xa2\xa4\xa4 x"));  // EUC, the default keyboard code
    f.ed().kanji.input_code = KANJI_SJIS;
    f.type(paste("\x82\xa4\x82\xa6"));
    EXPECT_EQ(f.text(), "\xa4\xa2\xa4\xa4 x\xa4\xa6\xa4\xa8");
}

// The first byte of a 2-byte character just before the end marker takes
// the marker as its second byte; the paste ends all the same.
TEST(Paste, CutInsideACharacterEndsWithTheMarker) {
    EditorFixture f;
    f.type(paste("a\xa4") + "b");
    EXPECT_EQ(f.text().substr(0, 2), "a\xa4");
    EXPECT_EQ(f.text().back(), 'b');
    EXPECT_EQ(f.text().size(), 3u);
}

TEST(Paste, RefusedInAReadOnlyBuffer) {
    EditorFixture f;
    f.set_text("kept");
    f.ed().cb()->flags |= bflag::READONLY;
    f.type(paste("new\rtext"));
    EXPECT_EQ(f.text(), "kept");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
}

TEST(Paste, RecordedInAMacroAsItsText) {
    EditorFixture f;
    f.type(std::string(C_X) + "(" + "a" + paste("{\r  b\r") + "c" + C_X + ")");
    EXPECT_EQ(f.text(), "a{\n  b\nc");
    f.type(std::string(C_X) + "e");
    EXPECT_EQ(f.text(), "a{\n  b\nca{\n  b\nc");
}

TEST(Paste, InAPromptGivesItsFirstLine) {
    EditorFixture f;
    EXPECT_EQ(f.prompt_after("\x1bx" + paste("goto\rline") + "-x"), "M-x goto-x");
}

}  // namespace
}  // namespace qe::test
