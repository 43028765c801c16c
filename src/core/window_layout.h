// Windows on the screen: a window's top line moved by screen rows, and the
// window a buffer pops up in (splitting the current one when it is alone).
// The window list itself is the text layer's (text/windows.h); laying it
// out needs the display's measure of lines.
#pragma once

namespace qe {

struct Buffer;
struct Editor;
struct Window;

// The dot's screen row within the window.
int window_dot_row(const Editor& ed, const Window* wp);
// Splits the current window in two showing its buffer, the dot keeping its
// screen row; "Cannot split a N line window" when it has fewer than 3 rows.
int window_split(Editor& ed);

// A window other than the current one, splitting the current window when it
// is alone; null when that fails.
Window* other_window_for_popup(Editor& ed);

// Moves the window's top position by k screen rows (forward for k > 0).
void window_move_top(Editor& ed, Window* wp, int k);

// Shows bp in a window other than the current one (one that shows it
// already, else the popup window); null when there is none.
Window* popup_buffer(Editor& ed, Buffer* bp);
// Pops up a listing with every view of it at its first line.
int show_listing(Editor& ed, Buffer* bp);

}  // namespace qe
