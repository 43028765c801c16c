// Window operations shared by the buffer and display code.
#pragma once

namespace qe {

struct Editor;
struct Window;
struct Line;

// A window other than the current one, splitting the current window when it
// is alone; null when that fails.
Window* other_window_for_popup(Editor& ed);

// Gives up the window's hold on its buffer, saving dot and mark in the
// buffer when no other window shows it.
void window_release_buffer(Window* wp);

// Moves the window's top position by k screen rows (forward for k > 0).
void window_move_top(Editor& ed, Window* wp, int k);

// After `lines` line ends were inserted before the dot: when the dot is on
// the current window's top line, the top line moves back over them (not
// before the first line) so the inserted text stays in view.
void window_show_inserted_lines(Editor& ed, int lines);

int recenter(Editor& ed, int flags, int count);
int redraw_display(Editor& ed, int flags, int count);
int other_window(Editor& ed, int flags, int count);
int delete_other_windows(Editor& ed, int flags, int count);
int split_window_vertically(Editor& ed, int flags, int count);
int enlarge_window(Editor& ed, int flags, int count);
int shrink_window(Editor& ed, int flags, int count);
int delete_window(Editor& ed, int flags, int count);

}  // namespace qe
