// The window list's own bookkeeping: a window's hold on its buffer, and the
// top line kept over inserted lines. Laying windows out on the screen and
// the window commands are the core's (core/window_layout.h).
#pragma once

namespace qe {

struct TextState;
struct Window;

// Gives up the window's hold on its buffer, saving dot and mark in the
// buffer when no other window shows it.
void window_release_buffer(Window* wp);
// Releases the window's buffer and frees the record (unlinking is the
// caller's).
void window_free(Window* wp);

// After `lines` line ends were inserted before the dot: when the dot is on
// the current window's top line, the top line moves back over them (not
// before the first line) so the inserted text stays in view.
void window_show_inserted_lines(TextState& ts, int lines);

}  // namespace qe
