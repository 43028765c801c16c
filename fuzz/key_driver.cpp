#include "key_driver.h"

#include <cstdlib>
#include <cstring>

#include "app/commands.h"
#include "core/editor.h"
#include "core/keymap.h"
#include "files/file_names.h"
#include "japanese/kanji.h"
#include "text/line.h"

namespace qe::check {

namespace {

// Commands the driver never runs.
constexpr const char* LEFT_OUT[] = {
    "cd", "execute-extended-command", "find-file", "find-file-other-window", "find-file-read-only",
    "insert-file", "pwd", "save-buffer", "save-buffers-kill-vemla", "save-some-buffers",
    "suspend-vemla", "write-file",
};
constexpr const char* ARGUMENTS[] = {"digit-argument", "negative-argument", "universal-argument"};

const char* name_of(CommandFn fn) {
    const char* name = command_name_of(fn);
    return name ? name : "(unnamed)";
}

template <std::size_t N>
bool listed(const char* name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

// Leaves out the commands the driver never runs, and turns an argument
// command into a count for the command after it, which the loop then runs:
// the argument commands would otherwise read and run that command
// themselves, past this filter. The argument goes into a macro being
// defined as the argument commands record one.
void leave_out(Editor& ed, CommandCall& call) {
    if (listed(name_of(call.fn), ARGUMENTS)) {
        KeyCode k = ed.core.keys[static_cast<std::size_t>(ed.core.key_count - 1)];
        call.count = k % 129 - 64;
        call.flags = arg::UNIVERSAL;
        call.fn = read_command(ed);
        if (listed(name_of(call.fn), ARGUMENTS)) call.fn = nullptr;
    }
    if (call.fn && listed(name_of(call.fn), LEFT_OUT)) call.fn = nullptr;
    if (call.fn && call.flags && ed.macro.defining && ed.macro.count < MACRO_SIZE - 2) {
        macro_append(ed, universal_argument);
        macro_append_value(ed, call.count);
    }
}

}  // namespace

void use_builtin_xterm() {
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("TERMCAP");
}

void editor_open(Editor& ed, int rows, int cols) {
    ed.term.scripted = true;
    ed.term.scripted_rows = rows;
    ed.term.scripted_cols = cols;
    screen_init(ed);
    directory_init(ed);
    edinit(ed);
}

void insert_text(Editor& ed, std::string_view text) {
    for (char c : text) {
        if (c == '\n')
            split_line(ed);
        else
            linsert(ed, 1, static_cast<unsigned char>(c));
    }
}

bool keys_pending(const Editor& ed) {
    return !ed.term.script.empty() || !ed.term.decoder.queue.empty() || ed.keyboard.key_pending ||
           !ed.term.pushed.empty() || ed.kanji.input_pending;
}

const char* drive_step(Editor& ed) {
    CommandCall call;
    command_loop_step(ed, leave_out, &call);
    return call.fn ? name_of(call.fn) : "";
}

}  // namespace qe::check
