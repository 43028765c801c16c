// The state of the text layer: every line, buffer and window, the kill
// buffer and the undo history, and the listener of changes. The functions
// of the text layer take this record; the Editor is one (core/editor.h), so
// the layers above pass the Editor itself.
#pragma once

#include "text/buffer.h"
#include "text/kill_buffer.h"
#include "text/line_store.h"
#include "text/row_marks.h"
#include "text/text_change.h"
#include "text/undo_history.h"

namespace qe {

struct TextState {
    LineStore line_store;  // first in, last out: outlives every line
    Window* windows = nullptr;  // top of the screen first
    Window* current_window = nullptr;
    Buffer* buffers = nullptr;  // newest first
    Buffer* current_buffer = nullptr;
    KillBuffer kill;
    UndoState undo;
    TextChangeListener text_changes;
    RowMarkCache row_marks;  // layout marks of long lines in view

    Window* cw() const { return current_window; }
    Buffer* cb() const { return current_buffer; }
};

}  // namespace qe
