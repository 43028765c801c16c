// Name completion for replies on the echo line: command names, buffer names
// and file names, with a list of the possible completions shown in a window
// on "*Completions*" while the reply is typed.
#pragma once

#include <string>
#include <vector>

namespace qe {

struct Editor;
struct Buffer;
struct Window;
struct Line;

// What complete_name found.
namespace completion {
inline constexpr int NO_MATCH = 0;
inline constexpr int SOLE = 1;        // exactly one name
inline constexpr int AMBIGUOUS = 2;   // several, their common prefix is none of them
inline constexpr int NOT_UNIQUE = 3;  // several, their common prefix is one of them
inline constexpr int NO_FILE_LIST = -1;
}  // namespace completion

// Builds the file names that a typed file name could complete to (the
// directory part as typed followed by each entry name, directories ending
// in "/"). TRUE, or FALSE when the directory cannot be listed.
using FileListFn = int (*)(Editor&, const char* reply, std::vector<std::string>& names);

struct CompletionState {
    // While a list is shown: the window showing it, and the window to make
    // current again when it goes.
    Window* list_window = nullptr;
    Window* return_window = nullptr;
    // What the list window showed before it was borrowed; no buffer when the
    // window was made by splitting.
    Buffer* previous = nullptr;
    Line* top_line = nullptr;
    Line* dot_line = nullptr;
    Line* mark_line = nullptr;
    int top_row_offset = 0;
    int dot_offset = 0;
    int mark_offset = 0;
    // The listing of file names (the file layer's, installed with it,
    // unless a test puts in its own); when it fails the status is
    // NO_FILE_LIST.
    FileListFn make_file_list = nullptr;
};

// Extends the reply in `buf` (capacity `cap`) by the prefix that all names
// beginning with it share; the kind of name is in the reply flags.
int complete_name(Editor& ed, char* buf, int cap, int flags);
const char* completion_note(int status);
// One TAB or SPC typed in a reply of `len` bytes: returns the new length.
int complete_step(Editor& ed, char* buf, int len, int cap, int key, int flags);
// RET in a command-name reply: completes it and tells whether to accept it.
int complete_on_return(Editor& ed, char* buf, int* len, int cap, int flags);
int complete_list_names(Editor& ed, const char* reply, int flags);
bool completion_window_remove(Editor& ed);
bool completion_scroll_forward(Editor& ed);
bool completion_scroll_back(Editor& ed);

}  // namespace qe
