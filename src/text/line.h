// Lines of text and the primitives that change them.
//
// The lines of a buffer form a ring through an empty header line:
//
//     header <-> line 1 <-> line 2 <-> ... <-> line n <-> (header)
//
// A position is a line and a byte offset; the header at offset 0 is the end
// of the buffer. A line is one allocation: the fields below followed by its
// text room. No newline and no terminating NUL are stored. Lines read from a
// file share larger blocks (line_store.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qe {

struct Buffer;
struct Editor;

struct Line {
    Line* fwd;          // next line in the ring
    Line* back;         // previous line
    int16_t capacity;   // bytes of text room
    int16_t used;       // bytes in use, 0 <= used <= capacity
    unsigned char text[];  // capacity bytes
};

inline constexpr std::size_t LINE_HEADER = offsetof(Line, text);
inline constexpr int LINE_MAX_BYTES = 32767;

// Allocation: exact size (header + n, at least 16, rounded up to 8), or with
// slack (the smallest multiple of 16 above n). Null after "Can't get %d bytes".
Line* line_alloc_exact(Editor& ed, int n);
// The exact allocation's size for n bytes, and a record made in such room.
std::size_t line_block_size(int n);
Line* line_make(void* room, std::size_t block, int n);
Line* line_alloc(Editor& ed, int n);
// Frees the record, from the heap or from a block of lines (line_store.h);
// no window bookkeeping.
void line_release(Editor& ed, Line* lp);
// Puts `fresh` in the ring in place of `old` and frees `old`.
void line_replace(Editor& ed, Line* old, Line* fresh);
// Frees every line of the ring and its header; no window bookkeeping.
void line_free_ring(Editor& ed, Line* header);

// Window flag bits that the primitives set (see Window::flags).
void mark_changed(Editor& ed, int window_flags);
void mark_mode_lines(Editor& ed, Buffer* bp);  // null: every window

// The primitives act at the dot of the current window.
int linsert(Editor& ed, int n, int c);
int split_line(Editor& ed);
// Inserts n bytes of text at the dot, its newlines breaking lines, as linsert
// of each byte and split_line at each newline would, but with one report to
// the undo history and one pass over the windows. Refused whole ("Line too
// long", or no memory) when some resulting line cannot be made.
int insert_text(Editor& ed, const unsigned char* text, long n);
int ldelete(Editor& ed, long n, int direction);  // direction 0 none, 1 append, 2 prepend
int join_lines(Editor& ed);
// Replaces the plen bytes before the dot by text, following the case of the
// replaced text unless exact: a capital first letter capitalises the
// replacement, two capitals make it all capitals. The dot ends after it.
int replace_before_dot(Editor& ed, int plen, const char* text, bool exact);
void line_free(Editor& ed, Line* lp);
// To be called before a line's bytes are changed in place (case changes,
// transposition, overwriting), so that the change can be undone.
void line_will_change(Editor& ed, Line* lp);
// `count` lines were linked in after lp of the current buffer by a reader
// that builds the ring itself.
void text_lines_linked(Editor& ed, Line* lp, long count);

// Link helpers for building rings.
inline void line_link_before(Line* lp, Line* before) {
    lp->back = before->back;
    lp->fwd = before;
    before->back->fwd = lp;
    before->back = lp;
}
inline void line_unlink(Line* lp) {
    lp->back->fwd = lp->fwd;
    lp->fwd->back = lp->back;
}

}  // namespace qe
