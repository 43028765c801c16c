/*
 * Drives the buffer commands by typing their keys into an EditorFixture and then reading the
 * results from the buffers, the windows, the echo line, the screen rows and the bell count. Each
 * test builds its own fixture, which starts with *scratch* as its one buffer, so what a prompt
 * offers as its default depends on the switches typed earlier in that same test. Most tests type a
 * switch, type some text, then run the command under test. The one state that outlives a fixture
 * is the saves counter, which its test resets for each case.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

// The literal is split after \x18 because b is a hex digit: written together, the escape would be
// read as \x18b. An empty name leaves a bare RET, which accepts the default in the prompt.
std::string switch_to(const std::string& name) { return "\x18" "b" + name + "\r"; }
// With an empty name the RET accepts the prompt's default, the current buffer, so kill("") kills
// whatever is being shown.
std::string kill(const std::string& name) { return "\x18" "k" + name + "\r"; }

// After the visits *scratch*, B, *scratch* the buffer last left is B, so that is what the next
// prompt has to offer.
TEST(BufferCommands, SwitchOffersThePreviousBuffer) {
    EditorFixture f;
    f.type(switch_to("B"));
    EXPECT_EQ(f.ed().cb()->name, "B");
    f.type(switch_to(""));  // default: *scratch*
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(f.prompt_after("\x18" "b"), "Switch to buffer: (default B)");
}

// A first byte typed alone before a character's first byte pairs with it;
// the dot kept after it comes back at the start of that pair.
TEST(BufferCommands, ADotKeptInsideACharacterComesBackBeforeIt) {
    EditorFixture f;
    f.set_text("\xA4\xA2x");
    f.type("\xE0");  // now E0 A4 pairs, and A2 x
    // The text is now the bytes E0 A4 A2 78 and the dot is at offset 1, between the two halves of
    // the first pair. Leaving the buffer and returning has to move it back to offset 0, since a
    // dot inside a pair would split the character at the next edit.
    f.type(switch_to("B") + switch_to("*scratch*"));
    EXPECT_EQ(f.dot(), std::make_pair(0, 0));
}

// The steps build on each other: refuse with one buffer, kill a buffer that is not current by its
// name, then kill the last one left, which forces a new *scratch* to be made.
TEST(BufferCommands, KillRules) {
    EditorFixture f;
    // The only buffer is *scratch*: refused.
    int bells = f.bells();
    f.type(kill(""));
    EXPECT_EQ(f.bells(), bells + 1);
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    // Killing the only other buffer brings *scratch* back as its replacement.
    f.type(switch_to("other"));
    f.type(kill("*scratch*"));
    // The false argument makes this a pure lookup. With true the call would create *scratch* and
    // hide whether the kill worked.
    EXPECT_EQ(buffer_find(f.ed(), "*scratch*", false), nullptr);
    f.type(kill(""));
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(buffer_find(f.ed(), "other", false), nullptr);
}

// The question wants a whole word and RET, so the reply is typed as a line of its own after the
// one that names the buffer. Answering no has to leave the buffer both alive and current.
TEST(BufferCommands, KillingAModifiedBufferAsks) {
    EditorFixture f;
    f.type(switch_to("work") + "text");
    f.type(kill("") + "no\r");
    EXPECT_EQ(f.ed().cb()->name, "work");
    f.type(kill("") + "yes\r");
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(buffer_find(f.ed(), "work", false), nullptr);
}

TEST(BufferCommands, ListBuffersLayout) {
    EditorFixture f;
    f.type(switch_to("two") + "hello");
    // The flag is set after the text is typed, because a read-only buffer would refuse the typing.
    f.ed().cb()->flags |= bflag::READONLY;
    f.type("\x18\x02");  // C-x C-b
    Buffer* listing = buffer_find(f.ed(), "*Buffer List*", false);
    ASSERT_NE(listing, nullptr);
    // The marks before a name are a dot for the current buffer, * for modified and % for
    // read-only. Buffers come newest first, so the listing, made by the command itself, heads its
    // own list. The size 5 is the length of "hello", with no line end counted.
    std::vector<std::string> expected = {
        " MR Buffer                   Size   File",
        " -- ------                   ----   ----",
        "    *Buffer List*            0      ",
        ".*% two                      5      ",
        "    *scratch*                0      ",
    };
    EXPECT_EQ(buffer_lines(listing), expected);
    EXPECT_NE(f.ed().windows->next, nullptr);  // popped up in a second window
}

// Names longer than the 25 columns of their field push the rest right; a
// line is cut at 127 characters; sizes count line ends but the last.
TEST(BufferCommands, ListBuffersNamesFilesAndSizes) {
    EditorFixture f;
    Editor& ed = f.ed();
    // The lengths sit around the limits: 25 fills the name field exactly, 26 overflows it by one,
    // and the 40 and 79 together pass the width of a line.
    const std::string n25(25, 'n'), n26(26, 'm'), n40(40, 'l'), file79 = "/" + std::string(78, 'f');
    Buffer* a = buffer_find(ed, "a", true);
    buffer_append_line(ed, a, "one");
    buffer_append_line(ed, a, "two");
    std::strcpy(a->file_name, "/tmp/a.txt");
    Buffer* blank = buffer_find(ed, "blank", true);
    buffer_append_line(ed, blank, "");
    buffer_append_line(ed, blank, "");
    buffer_find(ed, n25.c_str(), true);
    buffer_find(ed, n26.c_str(), true);
    std::strcpy(buffer_find(ed, n40.c_str(), true)->file_name, file79.c_str());
    f.type("\x18\x02");
    // The long row would take 4 columns of marks, 40 of name, 7 of size and 79 of file name, 130
    // in all, so its last 3 characters are lost. Buffer a holds 3 + 1 + 3 = 7 bytes, and blank,
    // with two empty lines, holds the single line end between them.
    std::vector<std::string> expected = {
        " MR Buffer                   Size   File",
        " -- ------                   ----   ----",
        "    *Buffer List*            0      ",
        ("    " + n40 + "0      " + file79).substr(0, 127),
        "    " + n26 + "0      ",
        "    " + n25 + "0      ",
        "    blank                    1      ",
        "    a                        7      /tmp/a.txt",
        ".   *scratch*                0      ",
    };
    EXPECT_EQ(buffer_lines(buffer_find(ed, "*Buffer List*", false)), expected);
    EXPECT_EQ(expected[3].size(), 127u);
}

// Listing again while the first list is still displayed must refill the same buffer and reuse its
// window. The dot is moved down first, so finding it on the first line proves that it was reset.
TEST(BufferCommands, ListBuffersAgainShowsOneListFromItsTop) {
    EditorFixture f;
    f.type("\x18\x02" "\x18o" "\x0e\x0e");  // list, go there, move down
    f.type("\x18o" "\x18\x02");
    Buffer* listing = buffer_find(f.ed(), "*Buffer List*", false);
    // Two heading lines and one line for each of the two buffers. A list appended to the old one
    // would have more.
    EXPECT_EQ(buffer_lines(listing).size(), 4u);
    Window* shown = f.ed().windows->next;
    ASSERT_EQ(shown->buffer, listing);
    EXPECT_EQ(shown->dot_line, listing->first_line());
    EXPECT_EQ(shown->next, nullptr);  // no third window
    EXPECT_FALSE(listing->changed());
}

TEST(BufferCommands, SwitchInOtherWindow) {
    EditorFixture f;
    Window* first = f.ed().cw();
    // With no other buffer to offer, the default is the current buffer itself. The literal is
    // split because 4 and b are both hex digits and would join the escape.
    EXPECT_EQ(f.prompt_after("\x18" "4b"), "Switch to buffer in other window: (default *scratch*)");
    f.type("\x18" "4bnotes\r");
    EXPECT_EQ(f.ed().cb()->name, "notes");
    ASSERT_NE(f.ed().cw(), first);
    EXPECT_EQ(f.ed().cw()->buffer, f.ed().cb());
    EXPECT_EQ(first->buffer->name, "*scratch*");
    // The empty reply takes the buffer's alternate.
    f.type("\x18" "4b\r");
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    // Two windows exist by now, so the command goes across to the other one, which is the first.
    EXPECT_EQ(f.ed().cw(), first);
}

TEST(BufferCommands, KillUnknownBufferFails) {
    EditorFixture f;
    int bells = f.bells();
    f.type(kill("nosuch"));
    EXPECT_EQ(f.bells(), bells + 1);
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");
    EXPECT_EQ(f.prompt_after("\x18k"), "Kill buffer: (default *scratch*)");
}

// The windows of a killed buffer show its alternate, else the newest other
// buffer; buffers that had it as their alternate inherit its alternate.
TEST(BufferCommands, KillReplacesItInEveryWindow) {
    // Two buffers could take the place of target: its alternate *scratch* and the newest one.
    // Clearing the alternate in the second case leaves the newest.
    struct Case {
        bool keep_alternate;
        const char* replacement;
    } cases[] = {{true, "*scratch*"}, {false, "newest"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        EditorFixture f;
        Editor& ed = f.ed();
        f.type(switch_to("target") + "\x18" "2");
        Buffer* target = ed.cb();
        Buffer* fan = buffer_find(ed, "fan", true);
        // Gives the kill a reference to repair: if it were left alone, fan would go on pointing at
        // a buffer that no longer exists.
        fan->alternate = target;
        buffer_find(ed, "newest", true);
        if (!c.keep_alternate) target->alternate = nullptr;
        f.type(kill(""));
        EXPECT_EQ(buffer_find(ed, "target", false), nullptr);
        EXPECT_EQ(ed.cb()->name, c.replacement);
        for (Window* wp = ed.windows; wp; wp = wp->next) EXPECT_EQ(wp->buffer, ed.cb());
        // fan takes over the alternate that target had, even when that is null. It does not get
        // the replacement shown in the windows, which in the second case is newest.
        EXPECT_EQ(fan->alternate, c.keep_alternate ? buffer_find(ed, "*scratch*", false) : nullptr);
    }
}

TEST(BufferCommands, InsertBufferDefaultsAndRefusals) {
    EditorFixture f;
    EXPECT_EQ(f.prompt_after("\x1bxinsert-buffer\r"), "Insert buffer:");  // no alternate yet
    f.type(switch_to("src") + "one\rtwo" + switch_to("*scratch*"));
    EXPECT_EQ(f.prompt_after("\x1bxinsert-buffer\r"), "Insert buffer: (default src)");
    // The first RET ends the command name and the second accepts the default, src.
    f.type("\x1bxinsert-buffer\r\r");
    EXPECT_EQ(f.text(), "one\ntwo");
    EXPECT_EQ(f.echo_line(), "[Inserted 1 line]");
    int bells = f.bells();
    f.type("\x1bxinsert-buffer\rnosuch\r");
    EXPECT_EQ(f.bells(), bells + 1);
    EXPECT_EQ(buffer_find(f.ed(), "nosuch", false), nullptr);
    f.ed().cb()->flags |= bflag::READONLY;
    f.type("\x1bxinsert-buffer\r");  // no prompt: the message at once
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.text(), "one\ntwo");
}

// C-a puts the dot before x, so the insertion happens at the very top of the window. If the
// window's top stayed with the line holding x, the lines a and b would end up above the screen.
TEST(BufferCommands, InsertBufferAtTheTopKeepsTheInsertedLinesInView) {
    EditorFixture f;
    f.type(switch_to("src") + "a\rb\rc" + switch_to("*scratch*") + "x\x01");
    f.type("\x1bxinsert-buffer\rsrc\r");
    EXPECT_EQ(f.text(), "a\nb\ncx");
    Window* wp = f.ed().cw();
    EXPECT_EQ(wp->top_line, f.ed().cb()->first_line());
    EXPECT_EQ(wp->top_row_offset, 0);
    EXPECT_EQ(f.row(0), "a");
}

// The message counts line ends, not lines of text: "one" has none, so it reports 0 although text
// was inserted.
TEST(BufferCommands, InsertBufferCountsLineEnds) {
    EditorFixture f;
    f.type(switch_to("src") + "one");
    f.type(switch_to("*scratch*"));
    f.type("\x1bxinsert-buffer\rsrc\r");
    EXPECT_EQ(f.text(), "one");
    EXPECT_EQ(f.echo_line(), "[Inserted 0 lines]");
    f.type("\x1bxinsert-buffer\r*scratch*\r");
    EXPECT_EQ(f.echo_line(), "Cannot insert buffer into self");
}

TEST(BufferCommands, InsertBufferOfSeveralLines) {
    EditorFixture f;
    f.type(switch_to("src") + "one\rtwo\rthree");
    f.type(switch_to("*scratch*") + "<>" + "\x02");  // C-b: between the brackets
    f.type("\x1bxinsert-buffer\rsrc\r");
    EXPECT_EQ(f.text(), "<one\ntwo\nthree>");
    EXPECT_EQ(f.echo_line(), "[Inserted 2 lines]");
    // The dot ends after the inserted text, at offset 5 of the last line, just past "three" and
    // before the closing bracket.
    EXPECT_EQ(f.dot(), std::make_pair(2, 5));
}

TEST(BufferCommands, ModifiedAndReadOnlyFlags) {
    EditorFixture f;
    f.type("x");
    f.type("\x1b~");  // not-modified
    EXPECT_FALSE(f.ed().cb()->changed());
    EXPECT_EQ(f.echo_line(), "Modification-flag cleared");
    f.type("\x18\x11");  // C-x C-q
    EXPECT_TRUE(f.ed().cb()->read_only());
    // Row 22 is the mode line. The read-only mark %% shows here with the modified flag already
    // cleared.
    EXPECT_EQ(f.row(22).substr(0, 9), "--%%-Qe: ");
    f.type("y");
    EXPECT_EQ(f.echo_line(), "Buffer is read-only: #<buffer *scratch*>");
    EXPECT_EQ(f.text(), "x");
}

TEST(BufferCommands, SaveSomeBuffersWithNothingToSave) {
    EditorFixture f;
    f.type("\x18s");
    EXPECT_EQ(f.echo_line(), "(No files need saving)");
}

// Counts the calls of the hook below. It lives outside the fixture, so each case has to set it
// back to 0.
int saves = 0;
int count_save(Editor&, Buffer*) { return ++saves, TRUE; }

// The command passes its flag word on (a bare C-u saves without asking)
// and turns everything but ABORT into TRUE.
TEST(BufferCommands, SaveSomeBuffersAsksUnlessBareUniversalArgument) {
    // A bare C-u saves without a question, while C-u 4 carries typed digits and therefore still
    // asks. C-g at the question is the one case that rings the bell, as the abort is passed on.
    struct Case {
        const char* keys;
        int saved;
        int bells;
        const char* echo;
    } cases[] = {
        {"\x18sy", 1, 0, "Save file /tmp/f? (y or n)"},
        {"\x18sn", 0, 0, "Save file /tmp/f? (y or n)"},
        {"\x18s\x07", 0, 1, "Quit"},
        {"\x15\x18s", 1, 0, ""},
        {"\x15" "4\x18sn", 0, 0, "Save file /tmp/f? (y or n)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        f.ed().core.save_buffer = count_save;
        saves = 0;
        // The buffer needs a file name as well as a change before the command considers saving it.
        std::strcpy(f.ed().cb()->file_name, "/tmp/f");
        f.type("text");
        f.type(c.keys);
        EXPECT_EQ(saves, c.saved);
        EXPECT_EQ(f.bells(), c.bells);
        EXPECT_EQ(f.echo_line(), c.echo);
    }
}

// Switching read-only on and off again must bring back the ** mark, which shows that the modified
// flag survived both switches.
TEST(BufferCommands, ToggleReadOnlyTwiceAndNotModifiedRedrawTheModeLine) {
    EditorFixture f;
    f.type("x");
    EXPECT_EQ(f.row(22).substr(0, 5), "--**-");
    f.type("\x18\x11\x18\x11");
    EXPECT_FALSE(f.ed().cb()->read_only());
    EXPECT_EQ(f.row(22).substr(0, 5), "--**-");
    f.type("\x1b~");
    EXPECT_EQ(f.row(22).substr(0, 5), "-----");
}

}  // namespace
}  // namespace qe::test
