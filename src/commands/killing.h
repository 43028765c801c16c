// Killing lines into the kill buffer and yanking it back.
#pragma once

namespace qe {

struct Editor;

// The kill rule: a kill that does not follow a kill empties the kill buffer
// first; every kill marks this command as one, so consecutive kills
// accumulate.
void kill_rule(Editor& ed);

int kill_line(Editor& ed, int flags, int count);
int kill_oneline(Editor& ed, int flags, int count);
int yank(Editor& ed, int flags, int count);

}  // namespace qe
