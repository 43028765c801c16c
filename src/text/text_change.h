// What the line primitives tell a listener about every change they make to
// the text of a buffer. A structural change is announced (Before) while the
// lines it touches are still in place, and described once made; a line
// whose bytes are about to change in place is announced alone (Rewrite).
//
// The text layer knows nothing of its listener: whoever follows the text
// (the journal of changes) sets the function in Editor::text_changes.
#pragma once

#include <cstdint>

namespace qe {

struct Buffer;
struct Editor;
struct Line;

struct TextChange {
    enum class Kind : uint8_t {
        Before,   // a change of the current buffer begins at `line` (the header: at the end)
        Edit,     // in `line`: `removed` bytes went at `offset`, `added` bytes (line->text + offset) came
        Split,    // `line` was broken at `offset` (> 0); the rest follows it
        Join,     // `line` now holds itself and its old successor
        Lines,    // `removed` whole lines went and `added` lines stand from `line` (or before it when none)
        Linked,   // `added` lines were linked in after `line`, unannounced (a file read in)
        Rewrite,  // the bytes of `line` are about to change in place
        Cleared,  // every line of `buffer` is about to go
        Freed,    // `buffer` is about to be freed
    };
    Kind kind;
    Buffer* buffer;  // the buffer changed (the current one except for Cleared and Freed)
    Line* line = nullptr;
    int offset = 0;
    long removed = 0;
    long added = 0;
    long removed_bytes = 0;  // Lines: what the removed lines held, a line break each
};

struct TextChangeListener {
    void (*changed)(Editor&, const TextChange&) = nullptr;
};

// Tells the listener, if there is one.
void text_changed(Editor& ed, const TextChange& change);

}  // namespace qe
