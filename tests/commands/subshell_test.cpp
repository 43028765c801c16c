// The subshell escape's choices: which shell, and where the cursor is left
// for it. The escape itself (fork or stop) is run end to end in tmux.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "commands/subshell.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

TEST(Subshell, ShellPathFromTheEnvironment) {
    struct Case {
        const char* shell_upper;
        const char* shell_lower;
        const char* path;
    } cases[] = {
        {nullptr, nullptr, "/bin/sh"},
        {nullptr, "/bin/sh", "/bin/sh"},
        {nullptr, "/bin/ksh", "/bin/ksh"},
        {"/bin/csh", "/bin/sh", "/bin/csh"},
        {"/usr/bin/zsh", nullptr, "/usr/bin/zsh"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(shell_path_from(c.shell_upper, c.shell_lower), c.path)
            << (c.shell_upper ? c.shell_upper : "-") << " " << (c.shell_lower ? c.shell_lower : "-");
}

TEST(Subshell, PathIsChosenOnceAndKept) {
    const char* saved = std::getenv("SHELL");
    std::string restore = saved ? saved : "";
    EditorFixture f;
    ::setenv("SHELL", "/bin/csh", 1);
    EXPECT_STREQ(subshell_path(f.ed()), "/bin/csh");
    ::setenv("SHELL", "/bin/sh", 1);
    EXPECT_STREQ(subshell_path(f.ed()), "/bin/csh");
    if (saved) ::setenv("SHELL", restore.c_str(), 1);
    else ::unsetenv("SHELL");
}

// /bin/csh (that path exactly) gets the second-last row, every other shell
// the last; a message on the echo line is erased either way.
TEST(Subshell, CursorLeftForTheShell) {
    struct Case {
        const char* shell;
        bool message;
        int row;
    } cases[] = {
        {"/bin/csh", true, 22},
        {"/bin/csh", false, 22},
        {"/bin/sh", true, 23},
        {"/usr/local/bin/csh", true, 23},
        {"/bin/bash", false, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shell) + (c.message ? " message" : ""));
        EditorFixture f;
        Editor& ed = f.ed();
        if (c.message) echo_print(ed, "a message");
        term_set_colour(ed.term, COLOUR_MODE);
        subshell_park_cursor(ed, c.shell);
        EXPECT_EQ(f.screen().cursor_row(), c.row);
        EXPECT_EQ(f.screen().cursor_col(), 0);
        EXPECT_EQ(f.echo_line(), "");
        EXPECT_FALSE(ed.echo.message);
        EXPECT_EQ(ed.term.colour, COLOUR_TEXT);
        EXPECT_EQ(f.row(22).substr(0, 9), "-----Qe: ");  // the mode line stays
    }
}

}  // namespace
}  // namespace qe::test
