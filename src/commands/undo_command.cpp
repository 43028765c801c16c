// The undo command: takes back the changes of the commands before it.
#include "commands/undo_command.h"

#include "core/buffers.h"
#include "core/editor.h"
#include "text/undo_history.h"

namespace qe {

int undo(Editor& ed, int, int n) {
    if (ed.cb()->read_only()) {
        readonly_message(ed);
        return TRUE;
    }
    bool after_undo = ed.core.last_command & cmdflag::UNDO;
    ed.core.this_command |= cmdflag::UNDO;
    return undo_steps(ed, n, after_undo);
}

}  // namespace qe
