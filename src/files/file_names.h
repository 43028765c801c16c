// File names: the current directory, the normalisation of typed names, and
// the directory listing that file-name completion offers.
#pragma once

#include <string>
#include <vector>

namespace qe {

struct Editor;

// Records the process's current directory at start-up. When it cannot be
// learnt (the editor was started in a directory that has been removed) the
// editor leaves before anything is edited, saying why.
void directory_init(Editor& ed);
// Records the process's current directory again; false (nothing recorded)
// when it cannot be learnt.
bool directory_record(Editor& ed);

// The shown (internal) form of a name in the system's bytes, for the
// screen and for messages.
std::string shown_name(const Editor& ed, const char* system);
// The system's bytes of a typed name; false, after a message saying so,
// when the file system's code has no form for one of its characters.
bool system_name(Editor& ed, const char* typed, std::string& system);

// Makes a typed name absolute against the current directory (or HOME for a
// leading "~"), with ".", ".." and repeated slashes resolved. The result
// lives in ed.files.adjusted until the next call. Names are in the
// system's bytes. A result longer than FILE_NAME_SIZE - 1 bytes (the
// system's limit of a path) is refused: the message says so and the result
// is null.
const char* adjust_name(Editor& ed, const char* typed);

// The text after the last '/' (the path itself when it has none).
const char* path_last_component(const char* path);
// The directory part of a path: "." for a name without one, "/" for a name
// at the root.
std::string directory_of(const std::string& path);

// The names that complete a typed file name: for every entry of the
// prefix's directory (its text up to the last '/', or "./") whose name
// begins with the rest of the prefix, the directory part as typed followed
// by the entry's name, with '/' appended for a directory; names of three or
// more characters that end in ".o" are left out. `names` is replaced by the
// list, in directory order. Returns the count, 0 (and an empty list) when
// the directory cannot be opened, -1 when memory runs out.
int make_file_list(const char* prefix, std::vector<std::string>& names);
// The same for a typed (internal) prefix: the directory is read under its
// system name, and the names listed and matched are the shown ones. A
// directory part with no system name lists nothing.
int make_shown_file_list(Editor& ed, const char* prefix, std::vector<std::string>& names);

}  // namespace qe
