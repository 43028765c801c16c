// Basic editing: line breaks and indentation, whitespace, transposition and
// character deletion.
#pragma once

namespace qe {

struct Editor;

// The read-only rule of every command that changes text: true (after the
// read-only message) when the current buffer must not change.
bool refuse_read_only(Editor& ed);
// A space or a tab.
bool is_blank(int c);

int transpose_chars(Editor& ed, int flags, int count);
int open_line(Editor& ed, int flags, int count);
int newline(Editor& ed, int flags, int count);
int delete_blank_lines(Editor& ed, int flags, int count);
int delete_horizontal_space(Editor& ed, int flags, int count);
int just_one_space(Editor& ed, int flags, int count);
int newline_and_indent(Editor& ed, int flags, int count);
// Inserts tabs and spaces at the dot up to `col` columns of indentation, in
// one insertion: all of it, or none when the line cannot hold it.
int insert_indentation(Editor& ed, int col);
int delete_char(Editor& ed, int flags, int count);
int delete_backward_char(Editor& ed, int flags, int count);

}  // namespace qe
