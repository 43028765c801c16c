// Help on keys and bindings: what a key runs, the bindings of the current
// buffer, the commands whose names contain a text, and the help prefix.
#pragma once

#include <string>
#include <vector>

#include "core/defs.h"

namespace qe {

struct KeyMap;

// The lines describe-bindings lists for a map and the maps of its prefix
// keys: an empty line before each map, then the keys and from column 16 the
// command or prefix map they run.
std::vector<std::string> binding_lines(const Editor& ed, const KeyMap* map);

int describe_key_briefly(Editor& ed, int flags, int count);
int describe_bindings(Editor& ed, int flags, int count);
int apropos(Editor& ed, int flags, int count);
int help_help(Editor& ed, int flags, int count);

}  // namespace qe
