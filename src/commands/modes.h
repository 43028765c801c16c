// Minor modes of the current buffer, the modes of new buffers, and the
// matching-bracket blink.
#pragma once

namespace qe {

struct Editor;

// Turns the mode `name` of the current buffer on or off: toggled without an
// argument, off for a count below 1, on otherwise. Slot 0 stays.
int change_mode(Editor& ed, int flags, int count, const char* name);

int auto_indent_mode(Editor& ed, int flags, int count);
int auto_fill_mode(Editor& ed, int flags, int count);
int blink_matching_paren(Editor& ed, int flags, int count);
int c_mode(Editor& ed, int flags, int count);
int overwrite_mode(Editor& ed, int flags, int count);
int set_default_mode(Editor& ed, int flags, int count);
int blink_matching_paren_hack(Editor& ed, int flags, int count);

}  // namespace qe
