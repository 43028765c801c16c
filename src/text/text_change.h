// What the line primitives tell a listener about every change they make to
// the text of a buffer. A structural change is announced (Before) while the
// lines it touches are still in place, and described once made; a line
// whose bytes are about to change in place is announced alone (Rewrite).
//
// The same record moves the positions in the text (text/positions.h). The
// text layer knows nothing of its listener: whoever follows the text (the
// journal of changes) sets the function in TextState::text_changes.
#pragma once

#include <cstdint>
#include <span>

namespace qe {

struct Buffer;
struct Line;
struct TextState;

struct TextChange {
    enum class Kind : uint8_t {
        Before,   // a change of the current buffer begins at `line` (the header: at the end)
        Edit,     // in `line`: `removed` bytes went at `offset`, `added` bytes (line->text + offset) came
        Split,    // `line` was broken at `offset` (> 0); the rest follows it
        Join,     // `line` now holds itself and its old successor
        Lines,    // `removed` whole lines went and `added` lines stand from `line` (or before it when none);
                  // a primitive's began at `offset` in `was`; a deletion across line ends names
                  // the last line it reached in `joined`
        Linked,   // `added` lines were linked in after `line`, unannounced (a file read in)
        Rewrite,  // the bytes of `line` are about to change in place
        Cleared,  // every line of `buffer` is about to go
        Freed,    // `buffer` is about to be freed
        Unlinked, // `was` went from the ring; `line` followed it (for the positions only)
    };
    Kind kind;
    Buffer* buffer = nullptr;  // the buffer changed (the current one except for Cleared and Freed;
                               // Unlinked: none named, the line may be of any buffer)
    Line* line = nullptr;
    int offset = 0;
    long removed = 0;
    long added = 0;
    long removed_bytes = 0;  // Lines: what the removed lines held, a line break each
    long added_bytes = -1;   // Lines: what the added lines hold, a line break each (-1: not counted)
    // Where the positions go (text/positions.h). `was` is the line the change
    // began in before it (`line` itself unless a new line took its place);
    // the text that came ends at end_line, end_offset (Edit, Split, Lines);
    // Join: `joined` is the successor that went into `line`. Lines from a
    // deletion: the lines from `was` through `joined` went, and `line` holds
    // the first `offset` bytes of `was` and the bytes of `joined` from `cut` on.
    Line* was = nullptr;
    Line* end_line = nullptr;
    int end_offset = 0;
    Line* joined = nullptr;
    int cut = 0;
    // Lines put back by the undo history, none with `was`: the i-th of
    // `gone` gave way to the i-th of `made` (the last, when fewer; `line`
    // after them when none).
    std::span<Line* const> gone = {};
    std::span<Line* const> made = {};
};

struct TextChangeListener {
    void (*changed)(TextState&, const TextChange&) = nullptr;
};

// Tells the listener, if there is one.
void text_changed(TextState& ts, const TextChange& change);

}  // namespace qe
