// The questions and messages that go with emptying, saving and editing
// buffers, and what a new buffer starts with.
#include "core/buffers.h"

#include "codecs/file_name_code.h"
#include "core/editor.h"
#include "core/reply.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

int buffer_clear(Editor& ed, Buffer* bp) {
    if (bp->changed()) {
        int s = echo_yes_or_no(ed, "Buffer modified; kill anyway");
        if (s != TRUE) return s;
    }
    buffer_empty(ed, bp);
    return TRUE;
}

int save_some_buffers(Editor& ed, int flags) {
    bool any = false;
    bool unsaved = false;
    for (Buffer* bp = ed.buffers; bp; bp = bp->next) {
        if (bp->file_name[0] == '\0' || !bp->changed()) continue;
        any = true;
        int answer = TRUE;
        if (flags != arg::UNIVERSAL) {
            std::string question = "Save file " + name_shown(ed.kanji, bp->file_name);
            answer = echo_y_or_n(ed, question.c_str());
            // Quitting ends the whole round, but files already saved stay saved.
            if (answer == ABORT) return ABORT;
        }
        // A refusal, a failed save and an unset save_buffer hook all count as unsaved, and the
        // buffer keeps its CHANGED flag.
        if (answer == TRUE && ed.core.save_buffer && ed.core.save_buffer(ed, bp) == TRUE) {
            bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
            mark_mode_lines(ed, bp);
        } else {
            unsaved = true;
        }
    }
    if (!any) echo_print(ed, "(No files need saving)");
    return unsaved ? 1 : 0;
}

void readonly_message(Editor& ed) { echo_print(ed, "Buffer is read-only: #<buffer %s>", ed.cb()->name.c_str()); }

void buffer_take_defaults(Editor& ed, Buffer* bp) {
    // Replaces the whole flag set, so any flag the buffer already had is lost unless it is among
    // the defaults.
    bp->flags = ed.core.default_flags;
    bp->top_mode = static_cast<int16_t>(ed.core.default_top_mode);
    // default_top_mode is the index of the last mode, not a count, hence the <=: a value of 1
    // copies modes[0] and modes[1].
    for (int i = 0; i <= ed.core.default_top_mode; ++i) bp->modes[i] = ed.core.default_modes[i];
}

}  // namespace qe
