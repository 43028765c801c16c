// C mode: re-indenting a line from the structure of the text above it,
// electric braces and terminators, and the settings that shape it.
#pragma once

#include <span>

#include "core/keymap.h"

namespace qe {

struct Editor;
struct Line;

struct CModeState {
    int indent_level = 2;
    int brace_imaginary_offset = 0;  // the enclosing brace is not first on its line
    int brace_offset = 0;            // kept and listed only
    int argdecl_indent = 5;          // kept and listed only
    int label_offset = -2;           // a line with a colon
    int continued_statement_offset = 2;
    int continued_brace_offset = 0;  // kept and listed only
    int auto_newline = 0;            // electric-c-semi re-indents
    int tab_always_indent = 1;
};

// The display column of byte `offset` of a line, a tab reaching the next
// multiple of 8.
int c_column_of(const Line* lp, int offset);
// The column the dot line belongs at, or -1 when no bracket encloses it.
int c_indentation(Editor& ed);

int electric_c_brace(Editor& ed, int flags, int count);
int electric_c_terminator(Editor& ed, int flags, int count);
int electric_c_semi(Editor& ed, int flags, int count);
int c_indent_command(Editor& ed, int flags, int count);
int c_newline_and_indent(Editor& ed, int flags, int count);
// The set- command of every setting, for the command table.
std::span<const CommandRow> c_mode_setting_commands();
int list_c_mode_variables(Editor& ed, int flags, int count);

}  // namespace qe
