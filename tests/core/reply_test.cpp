// Questions and typed replies on the echo line, as the user sees them on
// the bottom row.
#include "core/reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "core/macro.h"
#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

constexpr int ECHO_ROW = 23;

class EchoReply : public ::testing::Test {
protected:
    EditorFixture f;
    // Bound to the editor inside `f`, so `f` has to be declared first: members are initialised in
    // declaration order.
    Editor& ed = f.ed();

    // Keys not read yet.
    std::size_t unread() const { return ed.term.script.size(); }

    struct Reply {
        int status;
        std::string text;
    };
    // Types keys into a prompt and returns what the prompt gave back.
    Reply read(std::string_view keys, int cap = 80, int flags = reply::FRESH | reply::RETURN,
               const char* prompt = "Name: ") {
        // Keys are queued before the prompt runs, because the call returns only once the reply is
        // finished. Keys it doesn't consume stay in the script for the next read.
        f.queue(keys);
        // The '?' filling leaves no zero byte in the buffer, so the text below ends in the right
        // place only if the call writes the terminator itself.
        std::vector<char> buf(static_cast<std::size_t>(cap), '?');
        int s = echo_read_flags(ed, prompt, buf.data(), cap, flags);
        return {s, buf.data()};
    }

    // An empty macro text ring, as recording starts with.
    void new_text_ring() {
        // The ring is circular with a header line that holds no text; a header linked to itself
        // both ways is an empty ring.
        Line* header = line_alloc_exact(ed, 0);
        ASSERT_NE(header, nullptr);
        header->fwd = header->back = header;
        ed.macro.text = ed.macro.current = header;
    }
    void add_text(const std::string& s) {
        macro_add_text(ed, reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    }
    std::vector<std::string> texts() const {
        // Walks from the line after the header until it is back at the header, so an empty ring
        // gives an empty vector and an empty reply shows up as "".
        std::vector<std::string> out;
        for (Line* lp = ed.macro.text->fwd; lp != ed.macro.text; lp = lp->fwd)
            out.emplace_back(reinterpret_cast<const char*>(lp->text), static_cast<std::size_t>(lp->used()));
        return out;
    }
};

// Each question is asked as "Delete", and the expected rows show that the function itself adds the
// "?" and the choices. The single-key form acts at once: in "\ryes" the return is refused, "y"
// answers, and "es" stays unread, hence 2. The typed form needs a whole word and a return, in
// either case of letters.
TEST_F(EchoReply, Questions) {
    using Question = int (*)(Editor&, const char*);
    const Question y_or_n = echo_y_or_n, yes_or_no = echo_yes_or_no;
    struct Case {
        Question ask;
        const char* keys;
        int status;
        const char* shown;
        std::size_t unread = 0;
    } cases[] = {
        {y_or_n, "y", TRUE, "Delete? (y or n)"},
        {y_or_n, "Y", TRUE, "Delete? (y or n)"},
        {y_or_n, "n", FALSE, "Delete? (y or n)"},
        {y_or_n, "N", FALSE, "Delete? (y or n)"},
        {y_or_n, "\x07", ABORT, "Delete? (y or n)"},
        {y_or_n, "\x1b", ABORT, "Delete? (y or n)"},
        {y_or_n, "xy", TRUE, "Please answer y or n.  Delete? (y or n)"},
        {y_or_n, "\ryes", TRUE, "Please answer y or n.  Delete? (y or n)", 2},
        {yes_or_no, "yes\r", TRUE, "Delete? (yes or no) yes"},
        {yes_or_no, "YeS\r", TRUE, "Delete? (yes or no) YeS"},
        {yes_or_no, "no\r", FALSE, "Delete? (yes or no) no"},
        {yes_or_no, "nO\r", FALSE, "Delete? (yes or no) nO"},
        {yes_or_no, "ye\rno\r", FALSE, "Please answer yes or no.  Delete? (yes or no) no"},
        {yes_or_no, "\ryes\r", TRUE, "Please answer yes or no.  Delete? (yes or no) yes"},
        // Asked again, then the keys run out and C-g is read.
        {yes_or_no, "y\r", ABORT, "Please answer yes or no.  Delete? (yes or no)"},
        {yes_or_no, "yes \r", ABORT, "Please answer yes or no.  Delete? (yes or no)"},
        {yes_or_no, "\x07", ABORT, "Delete? (yes or no)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A case may leave keys behind, as "\ryes" does, and they would answer the next question.
        ed.term.script.clear();
        f.queue(c.keys);
        EXPECT_EQ(c.ask(ed, "Delete"), c.status);
        EXPECT_EQ(f.echo_line(), c.shown);
        EXPECT_EQ(unread(), c.unread);
    }
}

// `cap` counts the terminator. With 4, "abcdef" keeps "abc", DEL leaves "ab", "x" fits again and
// "y" is dropped, giving "abx". An empty reply returns FALSE even when text was typed and then
// erased. The expected rows carry no trailing blanks, so the reply "ab " is shown as "Name: ab".
TEST_F(EchoReply, ReadWithLineEditing) {
    struct Case {
        const char* what;
        std::string keys;
        int cap;
        int status;
        std::string reply;
        std::string shown;
    } cases[] = {
        {"plain", "abc\r", 80, TRUE, "abc", "Name: abc"},
        {"LFD accepts", "abc\ndef", 80, TRUE, "abc", "Name: abc"},
        {"empty", "\r", 80, FALSE, "", "Name:"},
        {"DEL", "abc\x7f\r", 80, TRUE, "ab", "Name: ab"},
        {"C-h", "abc\x08\x08\r", 80, TRUE, "a", "Name: a"},
        {"DEL on nothing", "\x7f\x7f" "ab\r", 80, TRUE, "ab", "Name: ab"},
        {"DEL 2-byte", "x\xa4\xa2\x7f\r", 80, TRUE, "x", "Name: x"},
        {"DEL control", "a\x11\x01\x7f\r", 80, TRUE, "a", "Name: a"},
        {"C-u", "abc\x15" "d\r", 80, TRUE, "d", "Name: d"},
        {"C-x", "a\x11\x01\xa4\xa2\x18\r", 80, FALSE, "", "Name:"},
        {"C-w", "ab cd  \x17\r", 80, TRUE, "ab ", "Name: ab"},
        {"C-w twice", "ab cd  \x17\x17\r", 80, FALSE, "", "Name:"},
        {"C-q", "\x11\x07\x11\r\r", 80, TRUE, "\x07\r", "Name: ^G^M"},
        {"C-\\", "\x1c\x15\r", 80, TRUE, "\x15", "Name: ^U"},
        {"TAB, SPC plain", "a b\tc\r", 80, TRUE, "a b\tc", "Name: a b^Ic"},
        {"capacity", "abcdef\x7fxy\r", 4, TRUE, "abx", "Name: abx"},
        {"C-g", "ab\x07", 80, ABORT, "", "Name: ab"},
        {"ESC", "ab\x1b", 80, ABORT, "", "Name: ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed after the LFD case, which leaves "def" unread.
        ed.term.script.clear();
        Reply r = read(c.keys, c.cap);
        EXPECT_EQ(r.status, c.status);
        // After an abort only the status and the row are checked, not the buffer's contents.
        if (c.status != ABORT) {
            EXPECT_EQ(r.text, c.reply);
        }
        EXPECT_EQ(f.echo_line(), c.shown);
    }
    EXPECT_TRUE(f.screen().unknown().empty());
}

// The erased items are one, two and two cells wide: a letter, a two-byte character and a control
// character shown as ^B. Each time "Name: " takes columns 0 to 5 and "a" column 6, so the cursor
// must end at 7, both on the screen and in the driver's own record.
TEST_F(EchoReply, RubbingOutMovesTheCursorBackOverEveryCell) {
    // Without the carriage return the cursor stays after the reply.
    for (const char* keys : {"ab\x7f", "a\xa4\xa2\x7f", "a\x11\x02\x7f"}) {
        SCOPED_TRACE(keys);
        Reply r = read(std::string(keys) + "\r", 80, reply::FRESH);
        EXPECT_EQ(r.text, "a");
        EXPECT_EQ(f.screen().cursor_col(), 7);
        EXPECT_EQ(ed.term.cursor_col, 7);
    }
}

// A reply longer than the line shows its end, where the typing goes on,
// and all of it again once it fits.
TEST_F(EchoReply, LongReplyIsKeptBeyondTheEchoLine) {
    // The row has space for 71 characters after the 6 of the prompt, so 100 typed ones show as the
    // last 21 "y" and all 50 "z". The 60 rubouts of the second read leave 40 "y", which fit in
    // full.
    std::string typed = std::string(50, 'y') + std::string(50, 'z');
    Reply r = read(typed + "\r", 128);
    EXPECT_EQ(r.text, typed);
    EXPECT_EQ(f.echo_line(), "Name: " + std::string(21, 'y') + std::string(50, 'z'));
    r = read(typed + std::string(60, '\x7f') + "\r", 128);
    EXPECT_EQ(r.text, std::string(40, 'y'));
    EXPECT_EQ(f.echo_line(), "Name: " + std::string(40, 'y'));
}

TEST_F(EchoReply, PromptWithoutFreshBitFollowsAMessage) {
    echo_print(ed, "Saved");
    // Flags 0 means neither a fresh row nor a final carriage return. The prompt follows "Saved"
    // after one blank, so the cursor ends at 5 + 1 + 6 + 3 = 15.
    Reply r = read("abc\r", 80, 0, "Next: ");
    EXPECT_EQ(r.text, "abc");
    EXPECT_EQ(f.echo_line(), "Saved Next: abc");
    EXPECT_EQ(f.screen().cursor_col(), 15);  // no carriage return without 0x10

    // With the fresh bit the row starts over; 0x10 returns the cursor.
    r = read("d\r", 80, reply::FRESH | reply::RETURN, "Next: ");
    EXPECT_EQ(f.echo_line(), "Next: d");
    EXPECT_EQ(f.screen().cursor_col(), 0);
    EXPECT_EQ(ed.term.cursor_col, 0);  // the driver knows where the cursor went

    // Once the display has moved the cursor off the echo line, a prompt
    // without the fresh bit starts the row too.
    echo_print(ed, "Saved");
    ed.cw()->flags |= wflag::MOVED;
    display_update(ed);
    // Without this the last check would mean little: while the cursor is still on the echo row,
    // the prompt would continue after "Saved" as in the first read.
    ASSERT_NE(ed.term.cursor_row, ECHO_ROW);
    read("e\r", 80, 0, "Next: ");
    EXPECT_EQ(f.echo_line(), "Next: e");
}

// The preset takes the place of typing, so the 6 queued keys of "typed" and its return stay
// unread. The second read adds no keys and consumes those, which shows that the preset was used up
// by the first.
TEST_F(EchoReply, PresetReplyAnswersTheNextPromptOnly) {
    echo_print(ed, "before");
    echo_preset_reply(ed, "*scratch*");
    Reply r = read("typed\r");
    EXPECT_EQ(r.status, TRUE);
    EXPECT_EQ(r.text, "*scratch*");
    EXPECT_EQ(f.echo_line(), "before");  // no prompt was shown
    EXPECT_EQ(unread(), 6u);
    r = read("");
    EXPECT_EQ(r.text, "typed");
}

// A capacity of 4 leaves three characters and the terminator, the same limit as for typed replies.
TEST_F(EchoReply, PresetReplyIsCutAtCapacity) {
    echo_preset_reply(ed, "abcdef");
    EXPECT_EQ(read("", 4).text, "abc");
}

TEST_F(EchoReply, RepliesAreRecordedWithAMacroButYesOrNoIsNot) {
    new_text_ring();
    // A text already in the ring shows that replies are appended after it in order.
    add_text("earlier");
    ed.macro.defining = true;
    EXPECT_EQ(read("first\r").text, "first");
    f.queue("yes\r");
    EXPECT_EQ(echo_yes_or_no(ed, "Really"), TRUE);
    f.queue("\r");
    // An empty reply returns FALSE yet is stored as "", so that a replay finds a text for that
    // prompt too and later replies stay matched to their own prompts.
    EXPECT_EQ(read("").status, FALSE);
    f.queue("a\x07");
    EXPECT_EQ(read("").status, ABORT);  // an aborted reply is not stored
    EXPECT_EQ(texts(), (std::vector<std::string>{"earlier", "first", ""}));
}

TEST_F(EchoReply, ReplayedMacroShowsNothingAndAnswersFromItsTexts) {
    new_text_ring();
    add_text("one");
    add_text("a longer reply");
    // Replay takes its texts from `current` onwards, so it has to point at the first text and not
    // at the header.
    ed.macro.current = ed.macro.text->fwd;
    ed.macro.replaying = true;
    f.queue("n");

    echo_print(ed, "hidden message");
    // Both questions come back TRUE without using a key or a text: the queued "n" would have made
    // this one FALSE, and the next read still gets "one".
    EXPECT_EQ(echo_y_or_n(ed, "Delete"), TRUE);
    EXPECT_EQ(echo_yes_or_no(ed, "Save"), TRUE);
    EXPECT_EQ(read("").text, "one");
    // A recorded text is cut to the caller's buffer as well: capacity 8 keeps 7 characters of "a
    // longer reply".
    Reply r = read("", 8);
    EXPECT_EQ(r.status, TRUE);
    EXPECT_EQ(r.text, "a longe");

    EXPECT_EQ(f.echo_line(), "");
    // The "n" is still waiting, so nothing during the replay read the keyboard.
    EXPECT_EQ(unread(), 1u);
    EXPECT_FALSE(ed.echo.message);
}

}  // namespace
}  // namespace qe::test
