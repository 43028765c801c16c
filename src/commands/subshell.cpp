// suspend-vemla: hands the terminal to a subshell (the Bourne shell) or to
// the parent shell's job control (any other shell), then redraws.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "commands/window_commands.h"
#include "core/commands.h"
#include "core/editor.h"
#include "display/display.h"
#include "display/echo.h"
#include "commands/subshell.h"

namespace qe {

namespace {

void erase_message(Editor& ed) {
    if (!ed.echo.message) return;
    term_move(ed.term, ed.term.rows - 1, 0);
    term_erase_line(ed.term);
    ed.echo.message = false;
}

}  // namespace

// Only null counts as unset: an empty first value still wins over the second.
const char* shell_path_from(const char* shell_upper, const char* shell_lower) {
    if (shell_upper) return shell_upper;
    if (shell_lower) return shell_lower;
    return "/bin/sh";
}

// The environment is read on the first call only; the stored pointer answers later ones.
const char* subshell_path(Editor& ed) {
    if (!ed.subshell.shell) ed.subshell.shell = shell_path_from(std::getenv("SHELL"), std::getenv("shell"));
    return ed.subshell.shell;
}

void subshell_park_cursor(Editor& ed, const char* shell) {
    int H = ed.term.rows;
    term_set_colour(ed.term, COLOUR_TEXT);
    term_reset_region(ed.term);
    // Erasing the message moves the cursor to the bottom row, so the move to the row above it has
    // to come last.
    if (std::strcmp(shell, "/bin/csh") == 0) {
        erase_message(ed);
        term_move(ed.term, H - 2, 0);
    } else {
        term_move(ed.term, H - 1, 0);
        erase_message(ed);
    }
}

int suspend_vemla(Editor& ed, int, int) {
    const char* shell = subshell_path(ed);
    subshell_park_cursor(ed, shell);
    term_close(ed.term);

    if (std::strcmp(shell, "/bin/sh") == 0) {
        // The editor shares the terminal with the child, so it ignores these signals while it
        // waits; the old actions are kept for restore().
        struct sigaction ignore {}, old_int {}, old_quit {}, old_winch {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int);
        sigaction(SIGQUIT, &ignore, &old_quit);
        sigaction(SIGWINCH, &ignore, &old_winch);
        auto restore = [&] {
            sigaction(SIGINT, &old_int, nullptr);
            sigaction(SIGQUIT, &old_quit, nullptr);
            sigaction(SIGWINCH, &old_winch, nullptr);
        };
        pid_t pid = fork();
        if (pid < 0) {
            restore();
            term_resume(ed.term);
            echo_print(ed, "Failed to create process");
            return FALSE;
        }
        if (pid == 0) {
            // The child gets the default signal handling back.
            signal(SIGINT, SIG_DFL);
            // Ignored signals stay ignored across exec, so without these resets the subshell would
            // start out ignoring them.
            signal(SIGQUIT, SIG_DFL);
            signal(SIGWINCH, SIG_DFL);
            execl(shell, "sh", "-i", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers or flushing the stdio buffers copied from the editor.
            _exit(0);
        }
        // Another child's exit or an interrupted wait goes round again; any other error, such as
        // having no child left, ends the loop.
        for (;;) {
            pid_t w = wait(nullptr);
            if (w == pid || (w < 0 && errno != EINTR)) break;
        }
        restore();
        redraw_display(ed, arg::QUIET, 0);
    } else {
        // Process id 0 signals the whole process group, so the parent shell sees the job stop.
        // Execution goes on from here once the group is continued.
        kill(0, SIGTSTP);
        redraw_display(ed, arg::QUIET, 0);
    }
    ed.display.full_redraw = true;
    term_resume(ed.term);
    return TRUE;
}

}  // namespace qe
