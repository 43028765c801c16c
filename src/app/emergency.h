// Leaving: the command that ends the editor, and leaving without losing
// work when the editor cannot carry on: a hangup, a termination signal, the
// end of the keyboard's input, a terminal that can no longer be written, or
// a fault past repair.
#pragma once

namespace qe {

struct Editor;

// Offers to save each changed buffer, asks before leaving changes behind,
// then restores the terminal and exits with status 0.
int save_buffers_kill_vemla(Editor& ed, int flags, int count);

// Saves every changed buffer that visits a file beside it as NAME.save
// (never over the file itself), restores the terminal as far as it still
// exists, prints why and the names written on standard error and exits
// with status 1.
[[noreturn]] void emergency_exit(Editor& ed, const char* why);

// The same save and list, for a fault the editor dies of (a panic): the
// terminal is left as it is and the caller ends the process.
void emergency_save_now(Editor& ed);

}  // namespace qe
