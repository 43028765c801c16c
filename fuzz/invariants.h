// What must hold of a running editor after every command, for the fuzz
// targets and the soak program: the windows tile the screen, every dot and
// mark lies inside its buffer on a character boundary, every line fits its
// capacity and the line rings are intact, and the window counts match.
#pragma once

#include <string>

namespace qe {
struct Editor;
}

namespace qe::check {

// An empty string when all holds, else what was found broken.
std::string invariants(const Editor& ed);

// Aborts with the description when something is broken, so that a fuzzer
// or the soak program stops at the first command that broke it.
void require_invariants(const Editor& ed, const char* after);

}  // namespace qe::check
