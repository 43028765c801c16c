// The buffer commands.
#pragma once

#include "core/defs.h"

namespace qe {

// Declares commands that act on buffers, sharing the signature of the editing and mode commands:
// the editor, the argument flags and the count, with an int result.
int switch_to_buffer(Editor& ed, int flags, int count);
int switch_to_buffer_other_window(Editor& ed, int flags, int count);
int kill_buffer(Editor& ed, int flags, int count);
int list_buffers(Editor& ed, int flags, int count);
int insert_buffer(Editor& ed, int flags, int count);
int not_modified(Editor& ed, int flags, int count);
int toggle_read_only(Editor& ed, int flags, int count);
int save_some_buffers_command(Editor& ed, int flags, int count);

}  // namespace qe
