// What the core adds to the text layer's buffers: the questions before a
// modified buffer is emptied and before changed files are saved, the
// message of a refused edit, and what a new buffer starts with.
#pragma once

namespace qe {

struct Buffer;
struct Editor;

// Empties the buffer, asking "Buffer modified; kill anyway" first when it
// has changes; TRUE once emptied, else the answer.
int buffer_clear(Editor& ed, Buffer* bp);
// Saves each changed buffer that visits a file, asking for each unless the
// flags are a bare universal argument: 1 when some stay unsaved, ABORT
// when the user quit, else 0.
int save_some_buffers(Editor& ed, int flags);
void readonly_message(Editor& ed);
// Gives a new buffer the default modes and flags.
void buffer_take_defaults(Editor& ed, Buffer* bp);

}  // namespace qe
