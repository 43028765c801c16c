// Where the positions in the text go when it changes: every window's top
// line, dot and mark, and the dot and mark a buffer keeps while no window
// shows it. The line primitives and the undo history describe each change
// once (text/text_change.h) and give the record to positions_follow; the
// layers above that keep places of their own follow the listener of changes.
#pragma once

namespace qe {

struct Buffer;
struct Line;
struct TextChange;
struct TextState;

// The rules, for a position on the line where the change began:
// - before the change it stays, on the line that now holds that part;
// - after it, it moves with the rest of the line past the text that came;
// - exactly at it, the dot of the current window (the change was made there)
//   moves past the text that came; any other position stays before it, or,
//   when what came begins with line breaks, goes past those to the start of
//   the next line (as typing the text byte by byte would leave it);
// - inside deleted bytes, it goes where they began.
// A joined line's positions go to the line it joined, past the text that
// was there; a line taken from the ring gives its positions to the start of
// the line after it; lines the undo history put back take the positions of
// the lines they replaced, one for one, within their length. A top line
// that moves to another line or had text inserted is shown from its start;
// one that lost bytes keeps the rows it hides above the window while it
// still has them, and one that another line was joined onto keeps them.
void positions_follow(TextState& ts, const TextChange& change);

// Every window on bp shows it from lp, with the dot there and no mark: for
// a text put in place whole (a file read, a journal replayed).
void positions_reset(TextState& ts, Buffer* bp, Line* lp);

}  // namespace qe
