// Runs commands from scripted keys through the command loop's own step, for
// the fuzz target and the soak program, with a filter that leaves out what
// would reach beyond the editor: the file and directory commands, the
// subshell and the ways out.
// Argument commands read their digits from the keys without bound, so a
// driven argument is instead taken from the argument key itself and kept
// small (-64..64): the commands see counts, and no run takes for ever.
#pragma once

#include <string_view>

#include "core/defs.h"

namespace qe {
struct Editor;
}

namespace qe::check {

// Points TERM at the built-in description of xterm.
void use_builtin_xterm();

// A fresh editor on a scripted terminal of rows x cols, with no file read.
void editor_open(Editor& ed, int rows, int cols);

// Inserts text at the dot (newlines split lines), as typing would.
void insert_text(Editor& ed, std::string_view text);

// True while keys are queued or held by the keyboard layer.
bool keys_pending(const Editor& ed);

// Runs one command from the queued keys: updates the display first, like
// the loop. Returns the command's name ("" for one left out).
const char* drive_step(Editor& ed);

}  // namespace qe::check
