// The window commands.
#pragma once

#include "core/defs.h"

namespace qe {

int recenter(Editor& ed, int flags, int count);
int redraw_display(Editor& ed, int flags, int count);
int other_window(Editor& ed, int flags, int count);
int delete_other_windows(Editor& ed, int flags, int count);
int split_window_vertically(Editor& ed, int flags, int count);
// A negative count shrinks instead, and shrink_window does the reverse. Both return FALSE with a
// message when there is one window or too little room.
int enlarge_window(Editor& ed, int flags, int count);
int shrink_window(Editor& ed, int flags, int count);
int delete_window(Editor& ed, int flags, int count);

}  // namespace qe
