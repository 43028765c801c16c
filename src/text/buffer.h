// Buffers and the window record.
#pragma once

#include <cstdint>
#include <string>

#include "text/status.h"
#include "text/undo_history.h"

namespace qe {

struct Line;
struct ModeRow;
struct TextState;

// Buffer flag bits.
namespace bflag {
inline constexpr uint8_t CHANGED = 0x01;
inline constexpr uint8_t BACKUP = 0x02;     // backup pending before the first save
inline constexpr uint8_t OVERWRITE = 0x08;
inline constexpr uint8_t AUTOFILL = 0x10;
inline constexpr uint8_t READONLY = 0x20;
}  // namespace bflag

// How the lines of a buffer's file end.
enum class LineEnd : uint8_t { LF, CRLF };

inline constexpr int MODE_SLOTS = 4;
// A path of up to the system's limit (PATH_MAX, with its terminator).
inline constexpr int FILE_NAME_SIZE = 4096;
inline constexpr int BUFFER_NAME_REPLY = 24;  // reply buffer for typed buffer names

struct Buffer {
    Buffer* next = nullptr;       // buffer list, newest first
    std::string name;
    Buffer* alternate = nullptr;  // the buffer this one replaced in a window last
    Line* saved_dot = nullptr;    // meaningful while no window shows the buffer
    Line* saved_mark = nullptr;
    Line* header = nullptr;       // the ring
    ModeRow* modes[MODE_SLOTS] = {};  // slot 0 is always fundamental
    int32_t saved_dot_offset = 0;
    int32_t saved_mark_offset = 0;
    int16_t top_mode = 0;         // index of the last used mode slot
    int8_t window_count = 0;
    uint8_t flags = 0;
    char file_name[FILE_NAME_SIZE] = {};
    int8_t kanji_code = 0;        // kanji-fileio-code
    // The code is UTF-8 only as the default of new buffers: a file read
    // that finds its own code gives the buffer that one instead.
    bool kanji_code_default = false;
    // The final bytes of the JIS escapes of the visited file (0: none
    // recorded), written again on a save in JIS.
    char jis_kanji_final = 0;
    char jis_ascii_final = 0;
    // The file's line ends, and whether it begins with a UTF-8 byte-order
    // mark, which is kept out of the text and written back before it.
    LineEnd line_end = LineEnd::LF;
    bool bom = false;
    UndoLog undo;
    // The bytes of the text, a line break counted for each line, kept by the
    // change reports once measured (-1: not known), so that telling whether
    // the text may be the one last saved costs nothing per edit.
    long text_bytes = -1;

    bool changed() const { return flags & bflag::CHANGED; }
    bool read_only() const { return flags & bflag::READONLY; }
    Line* first_line() const;
};

// Window flag bits: what the next display update must redraw.
namespace wflag {
inline constexpr uint8_t REFRAME = 0x01;
inline constexpr uint8_t MOVED = 0x02;
inline constexpr uint8_t EDIT = 0x04;      // only the dot line changed
inline constexpr uint8_t FULL = 0x08;      // every row of the window
inline constexpr uint8_t MODE = 0x10;      // the mode line
}  // namespace wflag

struct Window {
    Window* next = nullptr;       // window list, top of the screen first
    Buffer* buffer = nullptr;
    Line* top_line = nullptr;
    Line* dot_line = nullptr;
    Line* mark_line = nullptr;    // null until a mark is set
    int32_t top_row_offset = 0;   // rows of the top line hidden above the window
    int32_t dot_offset = 0;
    int32_t mark_offset = 0;
    int16_t first_row = 0;
    int16_t rows = 0;             // text rows, the mode line not counted
    int16_t reframe_row = 0;      // 0 middle, n > 0 row n-1, n < 0 row rows+n
    uint8_t flags = 0;
    int32_t dot_line_height = 0;  // screen rows of the dot line at the last redraw (a long line has many)
    int32_t drawn_top_row_offset = 0;  // the top row offset the window was last drawn with
};

Buffer* buffer_find(TextState& ts, const char* name, bool create);
// Empties the buffer without asking, and forgets its undo history and its
// saved positions; the changed flag goes.
void buffer_empty(TextState& ts, Buffer* bp);
// Shows bp in wp, taking the buffer's saved positions or those of another
// window on it; `flags` are window flags for the next redraw.
int show_buffer(TextState& ts, Buffer* bp, Window* wp, int flags);
int buffer_append_line(TextState& ts, Buffer* bp, const char* text);
// Finds or creates the listing buffer `name` and empties it without asking;
// null when it cannot be made.
Buffer* listing_buffer(TextState& ts, const char* name);
void buffer_free(TextState& ts, Buffer* bp);  // frees the ring, the header and the record

}  // namespace qe
