// Cursor motion: by characters, lines, screen pages and to absolute places,
// and the mark.
#pragma once

namespace qe {

struct Editor;
struct Line;
struct Window;

// The display column that a run of next-line and previous-line keeps.
struct MotionState {
    int goal_column = 0;
};

int beginning_of_line(Editor& ed, int flags, int count);
int end_of_line(Editor& ed, int flags, int count);
int backward_char(Editor& ed, int flags, int count);
int forward_char(Editor& ed, int flags, int count);
int beginning_of_buffer(Editor& ed, int flags, int count);
int end_of_buffer(Editor& ed, int flags, int count);
int next_line(Editor& ed, int flags, int count);
int previous_line(Editor& ed, int flags, int count);
int scroll_up(Editor& ed, int flags, int count);
int scroll_down(Editor& ed, int flags, int count);
int scroll_other_window(Editor& ed, int flags, int count);
int set_mark_command(Editor& ed, int flags, int count);
int exchange_point_and_mark(Editor& ed, int flags, int count);
int goto_line(Editor& ed, int flags, int count);

// The display columns of a line's bytes, walked as the display lays them
// out: a tab goes to the next multiple of 8, a control character (^X) and a
// byte 0x80-0x9F that is not the second of a pair (~X) take 2 columns,
// every other byte 1. `split` is whether the last byte began a pair.
struct ColumnWalk {
    int col = 0;
    bool split = false;
    void step(unsigned char c);
};
// Puts the dot of wp at (lp, offset) and sets the moved flag.
void move_dot(Window* wp, Line* lp, int offset);
// Mark = dot, without a message.
void set_mark_quietly(Editor& ed);
// The dot's display column counted from 1.
int current_column(const Editor& ed);
void set_goal_column(Editor& ed);
// The offset in lp of the character whose columns cover the goal column,
// or the end of a shorter line. Never inside a tab's or a 2-byte
// character's columns.
int offset_for_goal_column(const Editor& ed, const Line* lp);

// One character step with the quiet bit: the bytes stepped over (a line
// break counts 1), or -1 when the buffer ends there.
int step_forward(Editor& ed);
int step_backward(Editor& ed);

}  // namespace qe
