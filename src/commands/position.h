// Reports of where the dot stands: the position report and the line count.
#pragma once

namespace qe {

struct Editor;

int what_cursor_position(Editor& ed, int flags, int count);
int count_lines_page(Editor& ed, int flags, int count);

}  // namespace qe
