// The subshell escape, and its choices kept apart from the escape itself so
// that they can be checked without handing the terminal away.
#pragma once

#include "core/defs.h"

namespace qe {

// The shell to run: $SHELL, else $shell, else /bin/sh (null means unset).
const char* shell_path_from(const char* shell_upper, const char* shell_lower);
// The shell path, chosen from the environment on first use and kept.
const char* subshell_path(Editor& ed);
// Text colour, no scrolling region, the echo line's message erased and the
// cursor left where the shell's output should start: the second-last row
// for /bin/csh, the last row for any other shell.
void subshell_park_cursor(Editor& ed, const char* shell);

int suspend_vemla(Editor& ed, int flags, int count);

}  // namespace qe
