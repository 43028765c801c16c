/*
 * Tests name completion for commands, buffers and files, from the bare string work up to the list
 * window. complete_name extends a reply in place and reports what matched; complete_step adds the
 * TAB and SPC behaviour, with notes on the echo line or a *Completions* list; echo_read_flags runs
 * the same keys through a whole reply. The list either splits the only window or borrows the
 * bottom one, and completion_window_remove must restore the earlier layout. Throughout, the cursor
 * has to stay on the echo line, just after the reply.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "core/completion.h"
#include "core/reply.h"
#include "display/echo.h"
#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

// The three sets share FRESH and differ just in the kind of name completed.
constexpr int COMMANDS = reply::COMMANDS | reply::FRESH;
constexpr int BUFFERS = reply::BUFFERS | reply::FRESH;
constexpr int FILES = reply::FILES | reply::FRESH;

// Builds a list line as it should appear: the second name starts at column 35. "describe-bindings"
// has 17 bytes, so 18 spaces follow it. A first name over 35 bytes would be cut by the resize, so
// this suits shorter ones.
std::string two_names(std::string first, const std::string& second) {
    first.resize(35, ' ');
    return first + second;
}

int window_count(const Editor& ed) {
    int n = 0;
    for (Window* wp = ed.windows; wp; wp = wp->next) ++n;
    return n;
}

// Finds the buffer or creates it, then appends the lines; calling it again with the same name adds
// to the text already there.
Buffer* make_buffer(Editor& ed, const std::string& name, const std::vector<std::string>& lines = {}) {
    Buffer* bp = buffer_find(ed, name.c_str(), true);
    for (const std::string& line : lines) buffer_append_line(ed, bp, line.c_str());
    return bp;
}

// A reply typed so far: the prompt and the reply on the echo line, the
// cursor after it, as the reply reader leaves them before a completion key.
struct TypedReply {
    // Held by reference, so the fixture must outlive the reply.
    EditorFixture& f;
    char buf[64] = {};
    int len = 0;

    // Copies the reply unchecked, so it must fit in 63 bytes plus the terminator. The prompt "M-x
    // " takes 4 columns, which is why the cursor checks add 4 to the reply's length.
    TypedReply(EditorFixture& fixture, const char* reply) : f(fixture) {
        std::strcpy(buf, reply);
        len = static_cast<int>(std::strlen(buf));
        echo_print(f.ed(), "M-x %s", buf);
    }
    // complete_step edits buf in place and returns the new length, which must agree with the
    // terminator it left. The result is stored in len, so several keys can be pressed in a row.
    void key(int k, int flags = COMMANDS) {
        len = complete_step(f.ed(), buf, len, sizeof buf, k, flags);
        ASSERT_EQ(len, static_cast<int>(std::strlen(buf)));
    }
};

// Ignores the name it is asked about and returns an entry from another directory as well, so the
// completion code has to filter the list by the reply itself.
int list_files(Editor&, const char*, std::vector<std::string>& names) {
    names = {"dir/alpha", "dir/alps/", "dir/beta", "other/alpine"};
    return TRUE;
}
int unlistable(Editor&, const char*, std::vector<std::string>&) { return FALSE; }

TEST(CompleteName, ExtendsByTheCommonPrefixAndTellsWhatMatched) {
    struct Case {
        const char* reply;
        int flags;
        // The capacity counts the terminator: with 8, "spl" grows to the 7 bytes "split-w".
        int cap;
        const char* result;
        int status;
    };
    // Two rows test the 2-byte rule. The two kanji buffers share 3 bytes, but the third is half a
    // character, so the result stays at 2 bytes. With capacity 5, "ka" has room for 4 bytes, and
    // the fourth would be the first half of a character, so it stops at "kan".
    const Case cases[] = {
        {"spl", COMMANDS, 64, "split-window-vertically", completion::SOLE},
        {"split-window-vertically", COMMANDS, 64, "split-window-vertically", completion::SOLE},
        {"hel", COMMANDS, 64, "help", completion::NOT_UNIQUE},
        {"describe", COMMANDS, 64, "describe-", completion::AMBIGUOUS},
        {"c-x", COMMANDS, 64, "c-x ", completion::AMBIGUOUS},
        {"xyz", COMMANDS, 64, "xyz", completion::NO_MATCH},
        {"ZZ", COMMANDS, 64, "ZZ", completion::NO_MATCH},  // sorts before every name
        {"spl", COMMANDS, 8, "split-w", completion::SOLE},  // never past the capacity
        {"*sc", BUFFERS, 24, "*scratch*", completion::SOLE},
        {"lon", BUFFERS, 24, "long", completion::NOT_UNIQUE},
        // A common prefix never ends inside a 2-byte character.
        {"\xa4\xa2", BUFFERS, 24, "\xa4\xa2", completion::AMBIGUOUS},
        {"ka", BUFFERS, 5, "kan", completion::SOLE},
        {"x", FILES, 80, "x", completion::NO_FILE_LIST},  // the file list fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EditorFixture f;
        // A null hook counts as a file list that fails, which the last case relies on; the command
        // and buffer cases do not use it.
        f.ed().completion.make_file_list = nullptr;
        // "long" is a name of its own and the start of "longer", so "lon" completes to it but is
        // reported as not unique.
        make_buffer(f.ed(), "longer");
        make_buffer(f.ed(), "long");
        make_buffer(f.ed(), "\xa4\xa2\xa4\xa4");  // two kanji sharing their first byte
        make_buffer(f.ed(), "\xa4\xa2\xa4\xa6");
        make_buffer(f.ed(), "kan\xa4\xa2");
        // Larger than or equal to the biggest capacity in the table, since the copy of the reply
        // is not bounded by cap.
        char buf[80];
        std::strcpy(buf, c.reply);
        EXPECT_EQ(complete_name(f.ed(), buf, c.cap, c.flags), c.status);
        EXPECT_STREQ(buf, c.result);
    }
}

TEST(CompleteStep, EchoesWhatItAddsOrANoteAfterTheReply) {
    struct Case {
        const char* reply;
        int key;
        int flags;
        const char* result;
        const char* note;
    };
    // A note appears when the key could add nothing: "hel" with TAB becomes "help" silently, and a
    // second TAB then says it is not unique. SPC is quieter, giving no note for a sole completion
    // or a failed file list.
    const Case cases[] = {
        {"spl", '\t', COMMANDS, "split-window-vertically", ""},
        {"split-window-vertically", '\t', COMMANDS, "split-window-vertically", " [Sole completion]"},
        {"split-window-vertically", ' ', COMMANDS, "split-window-vertically", ""},
        // SPC completes one word at a time.
        {"spl", ' ', COMMANDS, "split-", ""},
        {"split-", ' ', COMMANDS, "split-window-", ""},
        {"split-window-", ' ', COMMANDS, "split-window-vertically", ""},
        {"describe", ' ', COMMANDS, "describe-", ""},
        // A space that names continue with is kept.
        {"c-x", ' ', COMMANDS, "c-x ", ""},
        {"hel", '\t', COMMANDS, "help", ""},
        {"help", '\t', COMMANDS, "help", " [Complete, but not unique]"},
        // TAB takes the whole common prefix, which is itself a name.
        {"find-f", '\t', COMMANDS, "find-file", ""},
        {"find-file", '\t', COMMANDS, "find-file", " [Complete, but not unique]"},
        {"xyz", '\t', COMMANDS, "xyz", " [No match]"},
        {"xyz", ' ', COMMANDS, "xyz", " [No match]"},
        {"x", '\t', FILES, "x", " [Internal error]"},
        {"x", ' ', FILES, "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " " + std::to_string(c.key));
        EditorFixture f;
        f.ed().completion.make_file_list = nullptr;  // the file list fails
        TypedReply r(f, c.reply);
        r.key(c.key, c.flags);
        EXPECT_STREQ(r.buf, c.result);
        std::string shown = std::string("M-x ") + c.result + c.note;
        // Trailing blanks are cut from the expected text to match what echo_line gives, so "M-x
        // c-x " is compared as "M-x c-x". The cursor check below still counts that blank.
        EXPECT_EQ(f.echo_line(), shown.substr(0, shown.find_last_not_of(' ') + 1));
        EXPECT_EQ(f.screen().cursor_row(), 23);
        EXPECT_EQ(f.screen().cursor_col(), 4 + r.len);
        EXPECT_EQ(window_count(f.ed()), 1);  // no list
    }
}

TEST(CompletionReply, ReturnCompletesCommandNamesAndAcceptsOnlyAName) {
    struct Case {
        const char* keys;
        int status;
        const char* reply;
    };
    // RET first completes, then accepts if the result is a name. "hel" is accepted as "help"
    // although longer names begin with it, while "describe-" is no name and keeps the reply open
    // until the keys run out.
    const Case cases[] = {
        {"spl\t\r", TRUE, "split-window-vertically"},
        {"spl\r", TRUE, "split-window-vertically"},
        {"describe-b\r", TRUE, "describe-bindings"},
        {"hel\r", TRUE, "help"},
        {"xyz\r", ABORT, "xyz"},        // RET acts as TAB; the keys then run out
        {"describe-\r", ABORT, "describe-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        char buf[64];
        f.queue(c.keys);
        EXPECT_EQ(echo_read_flags(f.ed(), "M-x ", buf, sizeof buf, COMMANDS), c.status);
        EXPECT_STREQ(buf, c.reply);
        // Holds for the aborted replies too: a list opened on the way must be gone, window and
        // buffer, however the reply ends.
        EXPECT_EQ(window_count(f.ed()), 1);
        EXPECT_EQ(buffer_find(f.ed(), "*Completions*", false), nullptr);
    }
}

TEST(CompletionList, SplitsTheOnlyWindowAndRemovesItAfterTheReply) {
    EditorFixture f;
    Editor& ed = f.ed();
    Window* only = ed.cw();
    TypedReply r(f, "describe-");
    // The commands starting with "describe-" share nothing more, so TAB has nothing to add and
    // shows the list instead.
    r.key('\t');
    EXPECT_STREQ(r.buf, "describe-");

    ASSERT_EQ(window_count(ed), 2);
    // The old window stays first in the chain, and the list window below it becomes the current
    // one while the list is up.
    EXPECT_EQ(ed.windows, only);
    EXPECT_EQ(only->buffer->name, "*scratch*");
    Window* list = only->next;
    EXPECT_EQ(ed.cw(), list);
    EXPECT_EQ(ed.cb()->name, "*Completions*");
    EXPECT_EQ(buffer_lines(ed.cb()), (std::vector<std::string>{"Possible completions are:",
                                                            two_names("describe-bindings", "describe-key-briefly")}));
    EXPECT_EQ(f.row(list->first_row), "Possible completions are:");
    EXPECT_EQ(f.row(list->first_row + 1), two_names("describe-bindings", "describe-key-briefly"));
    EXPECT_EQ(f.echo_line(), "M-x describe-");
    EXPECT_EQ(f.screen().cursor_row(), 23);
    // Column 13 is the 4 columns of the prompt plus the 9 bytes of "describe-".
    EXPECT_EQ(f.screen().cursor_col(), 13);

    // SPC on the same reply lists again in the same window.
    r.key(' ');
    EXPECT_EQ(window_count(ed), 2);
    EXPECT_EQ(ed.cw(), list);

    EXPECT_TRUE(completion_window_remove(ed));
    EXPECT_EQ(window_count(ed), 1);
    EXPECT_EQ(ed.cw(), only);
    EXPECT_EQ(ed.cb()->name, "*scratch*");
    // Both halves are joined again: 22 text rows, with the mode line under them and the echo line
    // on row 23.
    EXPECT_EQ(only->rows, 22);
    EXPECT_EQ(buffer_find(ed, "*Completions*", false), nullptr);
    // The visit to the list must leave no trace, so the buffer does not remember *Completions* as
    // its alternate.
    EXPECT_EQ(ed.cb()->alternate, nullptr);
    EXPECT_EQ(f.screen().cursor_row(), 23);
    EXPECT_EQ(f.screen().cursor_col(), 13);
    EXPECT_EQ(f.row(11), "");
    EXPECT_FALSE(completion_window_remove(ed));  // nothing shown any more

    // The same through a reply: listed on TAB, gone once it is accepted.
    char buf[64];
    // TAB opens the list, b narrows the reply to "describe-b", and RET completes and accepts it.
    f.queue("describe-\tb\r");
    EXPECT_EQ(echo_read_flags(ed, "M-x ", buf, sizeof buf, COMMANDS), TRUE);
    EXPECT_STREQ(buf, "describe-bindings");
    EXPECT_EQ(window_count(ed), 1);
    EXPECT_EQ(buffer_find(ed, "*Completions*", false), nullptr);
    // The window is gone by now, so the captured terminal output is what proves the list was drawn
    // at all.
    EXPECT_NE(ed.term.captured.find("Possible completions are:"), std::string::npos);
}

// A name that is also the prefix of others: TAB only says so, SPC lists them.
TEST(CompletionList, SpaceListsANameThatIsNotUnique) {
    EditorFixture f;
    Editor& ed = f.ed();
    TypedReply r(f, "find-file");
    // SPC finds nothing to add to "find-file". Three names match, so the last one has a line to
    // itself.
    r.key(' ');
    EXPECT_STREQ(r.buf, "find-file");
    ASSERT_EQ(window_count(ed), 2);
    EXPECT_EQ(ed.cb()->name, "*Completions*");
    EXPECT_EQ(buffer_lines(ed.cb()), (std::vector<std::string>{"Possible completions are:",
                                                            two_names("find-file", "find-file-other-window"),
                                                            "find-file-read-only"}));
    EXPECT_EQ(f.echo_line(), "M-x find-file");
    EXPECT_TRUE(completion_window_remove(ed));
    EXPECT_EQ(window_count(ed), 1);
}

TEST(CompletionList, BorrowsTheBottomWindowAndGivesItBack) {
    EditorFixture f;
    Editor& ed = f.ed();
    ASSERT_EQ(split_window_vertically(ed, 0, 1), TRUE);
    Window* top = ed.windows;
    Window* bottom = top->next;
    std::vector<std::string> text;
    for (int i = 0; i < 30; ++i) text.push_back("l" + std::to_string(i));
    Buffer* other = make_buffer(ed, "other", text);
    show_buffer(ed, other, bottom, wflag::FULL);
    // Steps 12 lines on from the first, to the line "l12".
    Line* l12 = other->first_line();
    for (int i = 0; i < 12; ++i) l12 = l12->fwd;
    // The dot on the window's first row: a view that reframing would not choose.
    bottom->top_line = bottom->dot_line = l12;
    bottom->dot_offset = 2;
    bottom->mark_line = other->first_line();
    bottom->mark_offset = 1;
    // With REFRAME left set, the update below could choose another top line and the test would
    // lose the view it wants to see restored. The cast is needed because ~ yields an int.
    bottom->flags &= static_cast<uint8_t>(~wflag::REFRAME);
    Buffer* scratch = ed.cb();
    display_update(ed);
    // Confirms the unusual view is really on the screen before the list covers it.
    ASSERT_EQ(f.row(bottom->first_row), "l12");

    TypedReply r(f, "describe-");
    r.key('\t');
    EXPECT_EQ(window_count(ed), 2);
    // No third window is made: the bottom one shows the list and becomes current, while the top
    // one keeps its buffer.
    EXPECT_EQ(ed.cw(), bottom);
    EXPECT_EQ(bottom->buffer->name, "*Completions*");
    EXPECT_EQ(top->buffer, scratch);
    EXPECT_EQ(f.row(bottom->first_row), "Possible completions are:");

    EXPECT_TRUE(completion_window_remove(ed));
    EXPECT_EQ(window_count(ed), 2);
    EXPECT_EQ(ed.cw(), top);
    EXPECT_EQ(ed.cb(), scratch);
    EXPECT_EQ(bottom->buffer, other);
    // The buffer's window count must return to 1 along with the view; dot, mark and top line are
    // compared by pointer, so they must be the very same lines.
    EXPECT_EQ(other->window_count, 1);
    EXPECT_EQ(bottom->top_line, l12);
    EXPECT_EQ(bottom->dot_line, l12);
    EXPECT_EQ(bottom->dot_offset, 2);
    EXPECT_EQ(bottom->mark_line, other->first_line());
    EXPECT_EQ(bottom->mark_offset, 1);
    EXPECT_EQ(other->alternate, scratch);  // as show_buffer left it before the list
    EXPECT_EQ(buffer_find(ed, "*Completions*", false), nullptr);
    // No display_update is called here, so the removal itself has to redraw the old text.
    EXPECT_EQ(f.row(bottom->first_row), "l12");
    EXPECT_EQ(f.row(bottom->first_row + 2), "l14");
    EXPECT_EQ(f.screen().cursor_row(), 23);
}

TEST(CompletionList, ShortNamesShareALineLongOnesStandAlone) {
    EditorFixture f;
    Editor& ed = f.ed();
    // The limit is 35 bytes, where the second column starts: a name that long leaves no space
    // before a neighbour, while 34 bytes leave one.
    const std::string long35 = "b-" + std::string(33, 'l');  // 35 bytes: a line of its own
    const std::string short34 = "b-" + std::string(32, 's');
    // The buffer list is newest first: make them in reverse.
    for (const char* name : {"b-last", "b-four", "b-three"}) make_buffer(ed, name);
    make_buffer(ed, short34);
    make_buffer(ed, long35);
    make_buffer(ed, "b-one");
    ASSERT_EQ(complete_list_names(ed, "b-", BUFFERS), TRUE);
    // Names are taken in list order. "b-one" waits for a partner, but the 35-byte name cannot
    // share, so each gets its own line. The 34-byte name then pairs with "b-three", and "b-four"
    // with "b-last".
    EXPECT_EQ(buffer_lines(buffer_find(ed, "*Completions*", false)),
              (std::vector<std::string>{"Possible completions are:", "b-one", long35, two_names(short34, "b-three"),
                                        two_names("b-four", "b-last")}));
    // The second call replaces the earlier list instead of adding to it. Its single match never
    // finds a partner and must still be written out when the names end.
    ASSERT_EQ(complete_list_names(ed, "b-f", BUFFERS), TRUE);  // a name still held at the end
    EXPECT_EQ(buffer_lines(buffer_find(ed, "*Completions*", false)),
              (std::vector<std::string>{"Possible completions are:", "b-four"}));
}

TEST(CompletionList, FileNamesComeFromTheFileLayersListing) {
    EditorFixture f;
    Editor& ed = f.ed();
    ed.completion.make_file_list = list_files;
    TypedReply r(f, "dir/al");
    r.key('\t', FILES);
    // "dir/alpha" and "dir/alps/" share "dir/alp". The entry under other/ does not start with the
    // reply and plays no part.
    EXPECT_STREQ(r.buf, "dir/alp");
    r.key('\t', FILES);
    // The second TAB adds nothing, so the list appears. It shows the names without their directory
    // part and keeps the slash that ends "alps/".
    EXPECT_EQ(buffer_lines(ed.cb()), (std::vector<std::string>{"Possible completions are:", two_names("alpha", "alps/")}));
    EXPECT_TRUE(completion_window_remove(ed));

    TypedReply b(f, "dir/b");
    b.key('\t', FILES);
    EXPECT_STREQ(b.buf, "dir/beta");

    ed.completion.make_file_list = unlistable;
    TypedReply u(f, "dir/");
    u.key('\t', FILES);
    // A listing function that returns FALSE gives the same note as having none.
    EXPECT_EQ(f.echo_line(), "M-x dir/ [Internal error]");
}

TEST(CompletionList, ScrollsForwardAndBackKeepingTheCursorOnTheEchoLine) {
    EditorFixture f;
    Editor& ed = f.ed();
    std::vector<std::string> names;
    // Counts down because the newest buffer comes first in the list; the names vector is filled
    // from the front to match, so both run upward from 100.
    for (int i = 29; i >= 0; --i) {
        // Each name has 45 bytes, too long to share a line, so the list has 31 lines: the heading
        // and 30 names.
        std::string name = "n-" + std::to_string(100 + i) + std::string(40, '.');
        make_buffer(ed, name);
        names.insert(names.begin(), name);
    }
    EXPECT_FALSE(completion_scroll_forward(ed));  // no list yet
    // The numbers run from 100 to 129 and share just the digit 1, so TAB cannot extend "n-1" and
    // opens the list.
    TypedReply r(f, "n-1");
    r.key('\t', BUFFERS);
    Window* list = ed.cw();
    ASSERT_EQ(list->buffer->name, "*Completions*");
    // The expected rows below are worked out from this height.
    ASSERT_EQ(list->rows, 11);

    EXPECT_TRUE(completion_scroll_forward(ed));  // 11 rows less 2 of overlap
    EXPECT_EQ(f.row(list->first_row), names[8]);
    EXPECT_EQ(f.echo_line(), "M-x n-1");
    EXPECT_EQ(f.screen().cursor_row(), 23);
    EXPECT_EQ(f.screen().cursor_col(), 7);
    EXPECT_TRUE(completion_scroll_forward(ed));
    EXPECT_EQ(f.row(list->first_row), names[17]);
    EXPECT_TRUE(completion_scroll_back(ed));
    EXPECT_TRUE(completion_scroll_back(ed));
    EXPECT_EQ(f.row(list->first_row), "Possible completions are:");
    EXPECT_EQ(f.screen().cursor_col(), 7);
}

}  // namespace
}  // namespace qe::test
