// The region between the dot and the mark, and the commands on it.
#pragma once

namespace qe {

struct Editor;
struct Line;

inline constexpr int PREFIX_STRING_SIZE = 40;

struct RegionState {
    char prefix_string[PREFIX_STRING_SIZE] = ">";  // what prefix-region puts before each line
};

// Where the region starts and how many bytes it holds, a line break inside
// it counting 1.
struct Region {
    Line* line = nullptr;
    int offset = 0;
    long size = 0;
};

// Fills r from the dot and the mark of the current window; FALSE after a
// message when there is no mark.
int get_region(Editor& ed, Region& r);
// Moves the dot to the region's start and deletes its text onto the end of
// the kill buffer (the caller applies the kill rule).
int kill_region_text(Editor& ed, const Region& r);

int count_lines_region(Editor& ed, int flags, int count);
int kill_region(Editor& ed, int flags, int count);
int copy_region_as_kill(Editor& ed, int flags, int count);
int downcase_region(Editor& ed, int flags, int count);
int upcase_region(Editor& ed, int flags, int count);
int set_prefix_string(Editor& ed, int flags, int count);
int prefix_region(Editor& ed, int flags, int count);

}  // namespace qe
