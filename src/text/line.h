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
struct LineBlock;
struct TextState;

// A short line (up to LINE_SHORT_MAX bytes) keeps its lengths in the two
// 16-bit fields, so the header stays at 20 bytes. A longer line is marked by
// a capacity field of -1 and keeps 32-bit lengths in the 8 bytes just before
// the record (its allocation starts there); its text stays at `text`. All
// reads and writes of lengths go through the accessors.
struct LongLengths {
    int32_t capacity;
    int32_t used;
};

struct Line {
    Line* fwd;          // next line in the ring
    Line* back;         // previous line
    int16_t capacity16; // bytes of text room, or -1 for a long line
    int16_t used16;     // bytes in use of a short line
    unsigned char text[];  // capacity() bytes

    bool is_long() const { return capacity16 < 0; }
    LongLengths* long_lengths() {
        return reinterpret_cast<LongLengths*>(reinterpret_cast<unsigned char*>(this) - sizeof(LongLengths));
    }
    const LongLengths* long_lengths() const {
        return reinterpret_cast<const LongLengths*>(reinterpret_cast<const unsigned char*>(this) -
                                                    sizeof(LongLengths));
    }
    int used() const { return is_long() ? long_lengths()->used : used16; }
    int capacity() const { return is_long() ? long_lengths()->capacity : capacity16; }
    // 0 <= n <= capacity()
    void set_used(long n) {
        if (is_long()) long_lengths()->used = static_cast<int32_t>(n);
        else used16 = static_cast<int16_t>(n);
    }
    // The start of the line's allocation.
    void* room() { return is_long() ? static_cast<void*>(long_lengths()) : static_cast<void*>(this); }
};

inline constexpr std::size_t LINE_HEADER = offsetof(Line, text);
static_assert(LINE_HEADER == 2 * sizeof(Line*) + 4, "short lines keep two links and two 16-bit lengths");
inline constexpr int LINE_SHORT_MAX = 32767;       // most a 16-bit length counts
inline constexpr int LINE_MAX_BYTES = 2147483647;  // most a line holds

// Allocation: exact size (header + n, at least 16, rounded up to 8; 8 more
// for a long line), or with slack (the smallest multiple of 16 above n, and
// an eighth more for a long line so that typing into it does not copy it
// every few bytes). Null after "Line too long" or "Can't get %d bytes".
Line* line_alloc_exact(TextState& ts, int n);
// The exact allocation's size for n bytes, and a record made in such room.
std::size_t line_block_size(int n);
Line* line_make(void* room, std::size_t block, int n);
Line* line_alloc(TextState& ts, long n);
// Frees the record, from the heap or from a block of lines (line_store.h);
// no window bookkeeping. `last`: as line_store_release takes it.
void line_release(TextState& ts, Line* lp, LineBlock** last = nullptr);
// Puts `fresh` in the ring in place of `old` and frees `old`.
void line_replace(TextState& ts, Line* old, Line* fresh);
// Frees every line of the ring and its header; no window bookkeeping.
void line_free_ring(TextState& ts, Line* header);

// Window flag bits that the primitives set (see Window::flags).
void mark_changed(TextState& ts, int window_flags);
void mark_windows(TextState& ts, Buffer* bp, int window_flags);  // the windows on bp (null: every window)
void mark_mode_lines(TextState& ts, Buffer* bp);  // null: every window

// The primitives act at the dot of the current window.
int linsert(TextState& ts, int n, int c);
int split_line(TextState& ts);
// Inserts n bytes of text at the dot, its newlines breaking lines, as linsert
// of each byte and split_line at each newline would, but with one report to
// the undo history and one pass over the windows. Refused whole ("Line too
// long", or no memory) when some resulting line cannot be made. The line
// breaks of the text are counted in *breaks when asked.
int insert_text(TextState& ts, const unsigned char* text, long n, long* breaks = nullptr);
int ldelete(TextState& ts, long n, int direction);  // direction 0 none, 1 append, 2 prepend
// The same deletion made a line at a time: each line's bytes as one change,
// each line end as a join. ldelete takes this way within a line and takes a
// deletion across line ends whole, as one change with the same result.
int ldelete_each_line(TextState& ts, long n, int direction);
int join_lines(TextState& ts);
// Replaces the plen bytes before the dot by text, following the case of the
// replaced text unless exact: a capital first letter capitalises the
// replacement, two capitals make it all capitals. The dot ends after it.
int replace_before_dot(TextState& ts, int plen, const char* text, bool exact);
void line_free(TextState& ts, Line* lp);
// To be called before a line's bytes are changed in place (case changes,
// transposition, overwriting), so that the change can be undone.
void line_will_change(TextState& ts, Line* lp);
// `count` lines were linked in after lp of the current buffer by a reader
// that builds the ring itself.
void text_lines_linked(TextState& ts, Line* lp, long count);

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
