// The command functions that the command table names, by subsystem.
#pragma once

#include "commands/editing.h"
#include "commands/killing.h"
#include "commands/motion.h"
#include "commands/position.h"
#include "commands/region.h"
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

// Version information
int vemla_version(Editor& ed, int flags, int count);
int qe_version(Editor& ed, int flags, int count);

// Subshell
int suspend_vemla(Editor& ed, int flags, int count);

}  // namespace qe
