// The undo history of a buffer.
//
// The line primitives report each change before they make it; the history
// keeps, per change, which lines of the buffer now stand where which old
// lines stood:
//
//     lines [first, first + count) now  <-  the texts in `old` before
//
// Lines are numbered from 1; the header line is number (lines + 1). A step
// gathers the changes of one command (a run of typing may share one). Undoing
// a step puts the old lines back, newest change first, and records the lines
// it replaced as a step of its own, so an undo can be undone in turn.
//
// Line numbers come from an anchor, a line whose number is known, kept at
// the place of the last change: finding the number of a line costs the walk
// from the nearest of the anchor, the first line and (once the line count is
// known) the last line, so an edit near the previous one costs O(1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qe {

struct Buffer;
struct Editor;
struct Line;

namespace history {
inline constexpr int KEEP_STEPS = 1000;           // never dropped for size
inline constexpr std::size_t BYTE_BOUND = 16u << 20;  // older steps beyond KEEP_STEPS go past this
inline constexpr int TYPING_GROUP = 20;           // typed characters in one step at most
}  // namespace history

struct UndoChange {
    long first = 0;
    long count = 0;
    std::vector<std::string> old;
};

struct UndoStep {
    long seq = 0;
    long from_state = 0;  // the text the step started from: undoing it gives that back
    long dot_line = 0;  // where the dot goes once the step is undone
    int dot_offset = 0;
    int typed = 0;       // typed characters grouped in this step
    int last_typed = 0;  // the last of them
    std::size_t bytes = 0;
    std::vector<UndoChange> changes;
};

struct UndoLog {
    std::deque<UndoStep> steps;  // oldest first, seq rising by one
    long next_seq = 1;
    long open_serial = -1;  // the command whose step takes new changes
    // Each text the history can give back has a number: a new step makes
    // a new text, and undoing a step gives back the text it started from.
    // The buffer is unchanged exactly when its text is the clean one, the
    // text last read or saved (-1: none the history can give back).
    long state = 0;
    long next_state = 1;
    long clean_state = 0;
    bool clean_seen = false;  // the clean text was noted before the changed bit was set
    // A fingerprint of the clean text, taken when the first change after a
    // read or save begins: an undo that gives that text back by another
    // way, or a command that leaves it as it was, clears the changed bit.
    bool clean_known = false;
    long edits = 0;  // changes recorded, to tell whether a command made any
    std::size_t clean_length = 0;
    std::uint64_t clean_hash[2] = {};
    long undo_from = 0;     // in a run of undos: the newest step not yet undone
    std::size_t bytes = 0;
    bool suspended = false;  // a file being read into the buffer it visits
    long dropped_serial = -1;  // the history was dropped during this command

    Line* anchor = nullptr;
    long anchor_no = 0;
    long lines = -1;      // lines of the buffer, when known
    long pending_no = 0;  // number of the line a primitive is changing
    bool pending = false;
};

// Editor-wide: the command counter that separates steps, and where the dot
// stood when the command began.
struct UndoState {
    long serial = 0;
    Buffer* start_buffer = nullptr;
    Line* start_line = nullptr;
    int start_offset = 0;
    // The current buffer when the command began, and its history then.
    Buffer* command_buffer = nullptr;
    bool was_changed = false;
    long state_at_start = 0;
    long seq_at_start = 0;
    long edits_at_start = 0;
    std::size_t bound = history::BYTE_BOUND;
    // A step that would grow past this many bytes counts as out of memory.
    std::size_t step_limit = static_cast<std::size_t>(-1);
};

// Called by the command loop before each command, and after it: a command
// that leaves the text the one last read or saved, by whatever way, leaves
// the changed bit clear.
void undo_command_start(Editor& ed);
void undo_command_end(Editor& ed);

// Reports from the line primitives, about the current buffer. Each change is
// announced before it is made (lp's text changes; lp is split; lp and its
// successor are joined) and confirmed once made, with the line that now has
// lp's number and the change in the number of lines.
void undo_before_change(Editor& ed, Line* lp);
void undo_before_join(Editor& ed, Line* lp);
void undo_after(Editor& ed, Line* now, int line_delta);
// The buffer's changed bit is being set: its text up to now is the one last
// read or saved.
void undo_note_clean(Editor& ed);
// `count` lines were linked in after lp (lp itself was announced).
void undo_lines_linked(Editor& ed, Line* lp, long count);

// Self-insertion: whether typed character c (n times) continues the step
// of the typing before it; called before the character is inserted, and
// undo_typed after. Typing with a count makes a step of its own.
void undo_typing(Editor& ed, int c, int n, bool second_byte);
void undo_typed(Editor& ed, int c, int n, bool second_byte);

// Empties the history (the text was replaced without the primitives).
void undo_forget(Editor& ed, Buffer* bp);

// Undoes n steps of the current buffer's history.
int undo_steps(Editor& ed, int n);

}  // namespace qe
