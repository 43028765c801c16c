// Paragraphs, filling and auto-fill of mixed English and Japanese text.
//
// A paragraph begins at a line holding a word character and goes on over
// every following line that is longer than the fill prefix, begins with it
// and has no blank right after it. Filling treats each 2-byte character as
// a word of its own, kept with its neighbour only where the kinsoku lists
// forbid a break there.
#pragma once

#include <span>

#include "core/keymap.h"

namespace qe {

struct Editor;
struct Line;

inline constexpr int FILL_PREFIX_MAX = 39;  // bytes

struct FillState {
    int fill_column = 70;        // the display column (from 0) a filled line may reach
    char prefix[64] = {};        // put at the start of every new line while filling
    int prefix_length = 0;       // bytes
    int prefix_column = 0;       // display width of the prefix
};

// Whether lp goes on with the paragraph of the line before it: longer than
// the fill prefix, beginning with it, and not indented after it.
bool continues_paragraph(const FillState& f, const Line* lp);
// Inserts the fill prefix at the dot.
int insert_fill_prefix(Editor& ed);

int forward_paragraph(Editor& ed, int flags, int count);
int backward_paragraph(Editor& ed, int flags, int count);
int kill_paragraph(Editor& ed, int flags, int count);
int fill_paragraph(Editor& ed, int flags, int count);
int insert_with_wrap(Editor& ed, int flags, int count);
// The set- command of every fill setting, for the command table.
std::span<const CommandRow> fill_setting_commands();

}  // namespace qe
