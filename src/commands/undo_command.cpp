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
    return undo_steps(ed, n);
}

}  // namespace qe
