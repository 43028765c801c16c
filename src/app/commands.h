// Every command function of the program, from the headers of the layers
// that define them: what the command table and the default bindings name.
#pragma once

#include "app/emergency.h"
#include "commands/c_mode.h"
#include "commands/editing.h"
#include "commands/killing.h"
#include "commands/modes.h"
#include "commands/motion.h"
#include "commands/position.h"
#include "commands/region.h"
#include "commands/subshell.h"
#include "commands/undo_command.h"
#include "commands/words.h"
#include "core/commands.h"
#include "core/help.h"
#include "display/display.h"
#include "files/files.h"
#include "files/journal.h"
#include "japanese/fill.h"
#include "japanese/kanji_commands.h"
#include "japanese/kinsoku.h"
#include "search/search.h"
