// Help on keys and bindings: what a key runs, the bindings of the current
// buffer, the commands whose names contain a text, and the help prefix.
#pragma once

#include "core/defs.h"

namespace qe {

int describe_key_briefly(Editor& ed, int flags, int count);
int describe_bindings(Editor& ed, int flags, int count);
int apropos(Editor& ed, int flags, int count);
int help_help(Editor& ed, int flags, int count);

}  // namespace qe
