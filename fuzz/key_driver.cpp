#include "key_driver.h"

#include <cstdlib>
#include <cstring>

#include "core/commands.h"
#include "core/editor.h"
#include "core/keymap.h"
#include "files/file_names.h"
#include "display/terminal_codes.h"
#include "text/line.h"
#include "text/undo_history.h"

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
    const CommandRow* rows = command_table();
    for (int i = 0; i < command_count(); ++i)
        if (rows[i].fn == fn) return rows[i].name;
    return "(unnamed)";
}

template <std::size_t N>
bool listed(const char* name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

void record(Editor& ed, CommandFn fn, bool with_argument, int count) {
    if (!ed.macro.defining) return;
    if (with_argument && ed.macro.count < MACRO_SIZE - 2) {
        macro_append(ed, universal_argument);
        macro_append_value(ed, count);
    }
    macro_append(ed, fn);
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
    display_update(ed);
    ed.core.last_command = ed.core.this_command;
    ed.core.this_command = 0;
    key_sequence_reset(ed);
    CommandFn fn = read_command_keys(ed, read_key(ed));
    const char* name = name_of(fn);
    int flags = 0, count = 1;
    if (listed(name, ARGUMENTS)) {
        KeyCode k = ed.core.keys[static_cast<std::size_t>(ed.core.key_count - 1)];
        count = k % 129 - 64;
        flags = arg::UNIVERSAL;
        key_sequence_reset(ed);
        fn = read_command_keys(ed, read_key(ed));
        name = name_of(fn);
        if (listed(name, ARGUMENTS)) return "";
    }
    if (listed(name, LEFT_OUT)) return "";
    record(ed, fn, flags != 0, count);
    undo_command_start(ed);
    before_command(ed);
    int r = fn(ed, flags, count);
    after_command(ed);
    if (r != TRUE) {
        if (r == ABORT) echo_print(ed, "Quit");
        term_bell(ed);
        kanji_input_reset(ed);
        ed.macro.defining = false;
    }
    return name;
}

}  // namespace qe::check
