// The start-up file: each form of a line, failing lines, and where the
// file is looked for.
#include "app/startup_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/editor.h"
#include "core/keymap.h"
#include "files/file_io.h"
#include "japanese/fill.h"
#include "japanese/kanji.h"
#include "support/editor_fixture.h"
#include "support/temp_dir.h"
#include "text/buffer.h"

namespace qe::test {
namespace {

using Failures = std::vector<std::string>;

TEST(StartupFile, EachFormOfALineRuns) {
    EditorFixture f;
    Editor& ed = f.ed();
    // Backups must be on at the start, or the check that argument 0 turned them off would prove
    // nothing.
    ASSERT_TRUE(ed.files.backups);
    Failures failures = run_startup_text(ed,
        "# a comment line, then a blank one\n"
        "\n"
        "0 make-backup-files\n"                       // a numeric argument
        "  72 set-fill-column   # comment after\n"
        "global-set-key \"C-x C-n\" \"forward-word\"\n"  // a key reply and a name reply
        "global-set-key \"C-c\" \"kanji-prefix\"\n"      // a key made a prefix key
        "set-kanji-display-code \"utf-8\"\n"           // a text reply
        "insert \"say \\\"hi\\\" # not a comment\"\n"  // quotes and # inside a reply
        "-2 forward-char\n");                          // a negative argument
    EXPECT_EQ(failures, Failures{});
    EXPECT_FALSE(ed.files.backups);
    EXPECT_EQ(ed.fill.fill_column, 72);
    EXPECT_EQ(ed.kanji.display_code, KANJI_UTF8);
    EXPECT_EQ(f.text(), "say \"hi\" # not a comment");
    // The inserted text is 24 characters long and leaves the dot at its end; -2 forward-char then
    // moves it back to 22.
    EXPECT_EQ(f.dot(), std::make_pair(0, 22));
    // C-a goes to column 0, and the new binding runs forward-word, which stops after "say" at 3.
    f.type("\x01\x18\x0e");  // C-a C-x C-n
    EXPECT_EQ(f.dot(), std::make_pair(0, 3));
    // The literal is split because "\x03C" would be read as one hex escape, swallowing the C.
    f.type("\x03" "C");  // C-c C lists the kanji codes through the new prefix
    EXPECT_NE(buffer_find(ed, "*Kanji Codes*", false), nullptr);
}

TEST(StartupFile, KeysMaySpreadOverRepliesAndAQuestionTakesItsAnswer) {
    EditorFixture f;
    Editor& ed = f.ed();
    set_buffer_text(ed, "text");
    // The flag is set by hand so that kill-buffer has a reason to ask, which is what uses up the
    // "yes" reply.
    ed.cb()->flags |= bflag::CHANGED;
    // The replies "C-x" and "C-n" join into one key sequence: C-x alone is a prefix, so the
    // command goes on reading keys from the next reply.
    Failures failures = run_startup_text(ed,
        "global-set-key \"C-x\" \"C-n\" \"end-of-line\"\n"
        "switch-to-buffer \"other\"\n"
        "kill-buffer \"*scratch*\" \"yes\"\n");  // changed: asks before it kills
    EXPECT_EQ(failures, Failures{});
    EXPECT_EQ(buffer_find(ed, "*scratch*", false), nullptr);
    EXPECT_EQ(ed.cb()->name, std::string("other"));
    set_buffer_text(ed, "abc");
    // C-x C-n again, now bound to end-of-line, so the dot goes from 0 to 3 in "abc".
    f.type("\x18\x0e");
    EXPECT_EQ(f.dot(), std::make_pair(0, 3));
}

TEST(StartupFile, AFailingLineIsReportedAndTheRestRuns) {
    EditorFixture f;
    Editor& ed = f.ed();
    Failures failures = run_startup_text(ed,
        "no-such-command\n"
        "10 set-fill-column\n"
        "set-kanji-display-code \"bogus\"\n"
        "set-kanji-display-code\n"
        "set-fill-column \"extra\"\n"
        "global-set-key \"C-x\"\n"
        "global-set-key \"C-y C-nosuch\" \"yank\"\n"
        "insert \"unclosed\n"
        "insert bare\n"
        "12\n"
        "global-set-key \"C-c\" \"no-such-name\"\n"
        "20 set-fill-column\n");
    EXPECT_EQ(failures, (Failures{
        "qerc:1: unknown command no-such-command",
        "qerc:3: set-kanji-display-code: reply \"bogus\" refused",
        "qerc:4: set-kanji-display-code: no reply to \"Kanji Code System : \"",
        "qerc:5: set-fill-column: 1 reply not used",
        "qerc:6: global-set-key: no reply to \"Global set key: C-x-\"",
        "qerc:7: global-set-key: not a key: \"C-y C-nosuch\"",
        "qerc:8: no closing quote",
        "qerc:9: a reply must be a quoted string",
        "qerc:10: a number but no command",
        "qerc:11: [No match]",
    }));
    EXPECT_EQ(ed.fill.fill_column, 20);  // the last line ran
    // Neither the refused reply nor the missing one may change the setting.
    EXPECT_EQ(ed.kanji.display_code, KANJI_EUC);
    // The unclosed and the unquoted insert are rejected as whole lines, so no part of their text
    // reaches the buffer.
    EXPECT_EQ(f.text(), "");
}

TEST(StartupFile, NothingInItLeavesTheEditorOrRunsWhatCould) {
    EditorFixture f;
    Editor& ed = f.ed();
    Failures failures = run_startup_text(ed,
        "save-buffers-kill-vemla\n"
        "suspend-vemla\n"
        "execute-extended-command \"save-buffers-kill-vemla\"\n"
        "universal-argument \"C-x C-c\"\n"
        "4 digit-argument \"C-x C-c\"\n"
        "help-help \"C-x C-c\"\n"
        "start-kbd-macro\n"
        "isearch-forward \"x C-x C-c\"\n");
    // Fatal, because back() below needs at least one element and the loop counts on the last
    // message being the search's.
    ASSERT_EQ(failures.size(), 8u);
    for (std::size_t i = 0; i + 1 < failures.size(); ++i)
        EXPECT_NE(failures[i].find("cannot run from the start-up file"), std::string::npos) << failures[i];
    // The search ends at C-x and hands it back; it must not run once the
    // editor starts.
    EXPECT_EQ(failures.back(), "qerc:8: isearch-forward: 1 reply not used");
    // The C-x handed back by the search has to be dropped along with the unused reply. Left
    // pending, it would be taken as the first key typed by the user.
    EXPECT_FALSE(ed.keyboard.key_pending);
    EXPECT_FALSE(ed.macro.defining);
    // With the feed null, keys are no longer taken from the start-up text.
    EXPECT_EQ(ed.echo.feed, nullptr);
    f.type("ok");  // the keyboard is the keyboard again
    EXPECT_EQ(f.text(), "ok");
}

// Every command by itself, given no replies: none waits for the keyboard,
// and the editor is left taking keys from the keyboard again.
TEST(StartupFile, EveryCommandWithoutRepliesComesBack) {
    TempDir d;
    // Declared after the directory, so it is destroyed first and the working directory is restored
    // before the temporary one goes away.
    ScopedChdir here(d.path());  // what a file command might touch is in here
    const CommandRow* rows = command_table();
    for (int i = 0; i < command_count(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // A fresh editor for each row, so one command's effect on modes, buffers or bindings
        // cannot hide or cause a failure in the next.
        EditorFixture f;
        // A few lines of C text give the motion, kill and indent commands something to work on.
        set_buffer_text(f.ed(), "int f()\n{\n  x;\n}");
        Failures failures = run_startup_text(f.ed(), std::string(rows[i].name) + "\n");
        for (const std::string& m : failures) EXPECT_EQ(m.rfind("qerc:1: ", 0), 0u) << m;
        EXPECT_EQ(f.ed().echo.feed, nullptr);
        EXPECT_EQ(f.ed().echo.capture, nullptr);
        EXPECT_FALSE(f.ed().keyboard.key_pending);
        if (f.ed().macro.defining) ADD_FAILURE() << "left a macro being recorded";
    }
}

TEST(StartupFile, Utf8TextIsTakenIntoEuc) {
    EditorFixture f;
    EXPECT_EQ(run_startup_text(f.ed(), "insert \"\xe6\x97\xa5\xe6\x9c\xac\"\n"), Failures{});
    // Two characters of three bytes each in UTF-8 become two of two bytes each, so 6 bytes go in
    // and 4 are stored.
    EXPECT_EQ(f.text(), "\xc6\xfc\xcb\xdc");  // 日本 in EUC
}

TEST(StartupFile, FailuresAreShownAfterStart) {
    EditorFixture f;
    // A single failure fits the echo line, so no buffer is made for it.
    report_startup_failures(f.ed(), {"qerc:2: unknown command x"});
    EXPECT_EQ(f.echo_line(), "qerc:2: unknown command x");
    EXPECT_EQ(buffer_find(f.ed(), "*qerc*", false), nullptr);
    report_startup_failures(f.ed(), {"qerc:1: a", "qerc:4: b", "qerc:9: c"});
    // The echo line shows the first of the three messages and counts the other 3 - 1 = 2; the
    // buffer holds the full list, including the first.
    EXPECT_EQ(f.echo_line(), "qerc:1: a (2 more in *qerc*)");
    Buffer* bp = buffer_find(f.ed(), "*qerc*", false);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(buffer_lines(bp), (std::vector<std::string>{"qerc:1: a", "qerc:4: b", "qerc:9: c"}));
}

TEST(StartupFile, FileIsLookedForInTheConfigDirectoryThenHome) {
    TempDir home;
    TempDir xdg;
    const std::string config = home.path() + "/.config/qe/qerc";
    const std::string own = xdg.path() + "/qe/qerc";
    // The home path is the last resort and is returned even though no such file exists yet; a
    // missing file is dealt with when it is run.
    EXPECT_EQ(startup_file_path(nullptr, home.path().c_str()), home.path() + "/.qerc");
    EXPECT_EQ(startup_file_path(nullptr, nullptr), "");
    std::filesystem::create_directories(home.path() + "/.config/qe");
    std::filesystem::create_directories(xdg.path() + "/qe");
    home.write(".config/qe/qerc", "");
    EXPECT_EQ(startup_file_path(nullptr, home.path().c_str()), config);
    EXPECT_EQ(startup_file_path("", home.path().c_str()), config);
    EXPECT_EQ(startup_file_path("relative", home.path().c_str()), config);  // not absolute: ignored
    // An absolute config directory replaces ~/.config instead of adding to it. It has no qerc yet,
    // so the answer is ~/.qerc, although ~/.config/qe/qerc exists by now.
    EXPECT_EQ(startup_file_path(xdg.path().c_str(), home.path().c_str()), home.path() + "/.qerc");
    xdg.write("qe/qerc", "");
    EXPECT_EQ(startup_file_path(xdg.path().c_str(), home.path().c_str()), own);
}

TEST(StartupFile, MissingFileIsNoFailureAndAnUnreadableOneIs) {
    EditorFixture f;
    TempDir d;
    EXPECT_EQ(run_startup_file(f.ed(), d.file("none")), Failures{});
    // The empty path is what startup_file_path returns when there is nowhere to look, so it has to
    // count as no file.
    EXPECT_EQ(run_startup_file(f.ed(), ""), Failures{});
    // A directory exists but cannot be read as a file, so it is reported, unlike a missing path.
    // The message has no line number, since no line was reached.
    EXPECT_EQ(run_startup_file(f.ed(), d.path()), Failures{"qerc: cannot read " + d.path() + ": Is a directory"});
    d.write("qerc", "72 set-fill-column\nbad\n");
    EXPECT_EQ(run_startup_file(f.ed(), d.file("qerc")), Failures{"qerc:2: unknown command bad"});
    EXPECT_EQ(f.ed().fill.fill_column, 72);
}

}  // namespace
}  // namespace qe::test
