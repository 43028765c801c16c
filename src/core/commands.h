// The commands of the command core and of the buffers and windows.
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

// Buffers
int switch_to_buffer(Editor& ed, int flags, int count);
int switch_to_buffer_other_window(Editor& ed, int flags, int count);
int kill_buffer(Editor& ed, int flags, int count);
int list_buffers(Editor& ed, int flags, int count);
int insert_buffer(Editor& ed, int flags, int count);
int not_modified(Editor& ed, int flags, int count);
int toggle_read_only(Editor& ed, int flags, int count);
int save_some_buffers_command(Editor& ed, int flags, int count);

// Windows
int recenter(Editor& ed, int flags, int count);
int redraw_display(Editor& ed, int flags, int count);
int other_window(Editor& ed, int flags, int count);
int delete_other_windows(Editor& ed, int flags, int count);
int split_window_vertically(Editor& ed, int flags, int count);
int enlarge_window(Editor& ed, int flags, int count);
int shrink_window(Editor& ed, int flags, int count);
int delete_window(Editor& ed, int flags, int count);

// Version information
int vemla_version(Editor& ed, int flags, int count);
int qe_version(Editor& ed, int flags, int count);

}  // namespace qe
