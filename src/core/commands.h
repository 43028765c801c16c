// The commands of the command core.
// Every command of the program, for its command table, is in app/commands.h.
#pragma once

#include "core/defs.h"

namespace qe {

// Command loop
int keyboard_quit(Editor& ed, int flags, int count);

// Keyboard input and arguments
int universal_argument(Editor& ed, int flags, int count);
int digit_argument(Editor& ed, int flags, int count);
int negative_argument(Editor& ed, int flags, int count);
int self_insert_command(Editor& ed, int flags, int count);
int quoted_insert(Editor& ed, int flags, int count);
int insert(Editor& ed, int flags, int count);
int meta_key_mode(Editor& ed, int flags, int count);
int bsmap_mode(Editor& ed, int flags, int count);

// Binding commands
int global_set_key(Editor& ed, int flags, int count);
int local_set_key(Editor& ed, int flags, int count);
int global_unset_key(Editor& ed, int flags, int count);
int local_unset_key(Editor& ed, int flags, int count);
int define_key(Editor& ed, int flags, int count);
int execute_extended_command(Editor& ed, int flags, int count);

// Keyboard macros
int start_kbd_macro(Editor& ed, int flags, int count);
int end_kbd_macro(Editor& ed, int flags, int count);
int call_last_kbd_macro(Editor& ed, int flags, int count);

// Version information
int vemla_version(Editor& ed, int flags, int count);
int qe_version(Editor& ed, int flags, int count);

}  // namespace qe
