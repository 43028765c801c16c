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

struct TextState;

// How the text layer speaks without knowing the screen: its messages ("Line
// too long", "Can't get N bytes") and the end of the program on a broken
// call. The assembly sends them to the echo line and to the terminal's
// panic; with none installed a message is dropped and a fatal call aborts.
struct TextReports {
    void (*message)(TextState&, const char* text) = nullptr;
    void (*fatal)(TextState&, const char* why) = nullptr;
    // The screen rows of lp, counted up to `limit` (the display's layout):
    // a window's top line that gets shorter keeps the rows it hides only
    // while it has them.
    int (*line_rows)(TextState&, const Line* lp, int limit) = nullptr;
};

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
    TextReports reports;
    // Gives a new buffer what the layers above start it with (the default
    // modes and flags, the kanji file code); set by the assembly.
    void (*buffer_made)(TextState&, Buffer*) = nullptr;

    Window* cw() const { return current_window; }
    Buffer* cb() const { return current_buffer; }
};

// A message of the text layer, formatted as printf does.
void text_message(TextState& ts, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void text_fatal(TextState& ts, const char* why);

}  // namespace qe
