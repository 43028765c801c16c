// The command functions that the command table names, by subsystem.
#pragma once

#include "commands/c_mode.h"
#include "commands/editing.h"
#include "commands/killing.h"
#include "commands/modes.h"
#include "commands/motion.h"
#include "commands/position.h"
#include "commands/region.h"
#include "commands/undo_command.h"
#include "commands/words.h"
#include "core/defs.h"
#include "text/windows.h"

namespace qe {

// Command loop
int save_buffers_kill_vemla(Editor& ed, int flags, int count);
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

// Buffers
int switch_to_buffer(Editor& ed, int flags, int count);
int switch_to_buffer_other_window(Editor& ed, int flags, int count);
int kill_buffer(Editor& ed, int flags, int count);
int list_buffers(Editor& ed, int flags, int count);
int insert_buffer(Editor& ed, int flags, int count);
int not_modified(Editor& ed, int flags, int count);
int toggle_read_only(Editor& ed, int flags, int count);
int save_some_buffers_command(Editor& ed, int flags, int count);

// Version information
int vemla_version(Editor& ed, int flags, int count);
int qe_version(Editor& ed, int flags, int count);

// Subshell
int suspend_vemla(Editor& ed, int flags, int count);

}  // namespace qe
