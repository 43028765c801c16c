// Buffers and files: visiting, reading, inserting and saving, and the file
// and directory commands.
#pragma once

#include <string>
#include <vector>

#include "text/buffer.h"

namespace qe {

struct Editor;

inline constexpr int BASE_NAME_SIZE = 24;  // 23 characters and the terminator

// The buffer that visits name (an adjusted name), else a new buffer named
// after the file; null when it cannot be made.
Buffer* buffer_for_file(Editor& ed, const char* name);
// Copies the last component of path, at most 23 characters.
void file_base_name(char (&dest)[BASE_NAME_SIZE], const char* path);

// Replaces the current buffer's text by the file's.
int read_file(Editor& ed, const char* name);
// Inserts the file's text at the dot of the current window; with a visit
// name the buffer visits that file. A file that cannot be read completely
// leaves what was read; when visiting, the buffer becomes read-only so that
// saving cannot cut the file short.
int insert_file_text(Editor& ed, const char* name, const char* visit);
// Writes bp to its own file, with a backup on the first save.
int buffer_save(Editor& ed, Buffer* bp);
int write_buffer(Editor& ed, Buffer* bp, const char* name);

// What the emergency save did with one changed buffer: the file it visits
// and the file its text went to (empty when it could not be written).
struct EmergencySave {
    std::string file;
    std::string saved;
};
// Writes every changed buffer that visits a file, in its own kanji code, to
// a new file NAME.save (NAME.save.1, .2, ... when that exists) beside the
// file, or in the home directory when none can be made there.
std::vector<EmergencySave> emergency_save_buffers(Editor& ed);

// A file named on the command line, with the line it opens at (0: where a
// visit leaves the dot).
struct StartFile {
    const char* name;
    int line = 0;
};

// Reads the files named on the command line, each into its own buffer; a
// file with a line number opens with the dot on that line.
void visit_startup_files(Editor& ed, const std::vector<StartFile>& files);

int write_file(Editor& ed, int flags, int count);
int save_buffer(Editor& ed, int flags, int count);
int make_backup_files(Editor& ed, int flags, int count);
int cd(Editor& ed, int flags, int count);
int pwd(Editor& ed, int flags, int count);
int insert_file(Editor& ed, int flags, int count);
int find_file(Editor& ed, int flags, int count);
int find_file_other_window(Editor& ed, int flags, int count);
int find_file_read_only(Editor& ed, int flags, int count);
// The current buffer's line ends for its saves: an argument of 0 gives LF,
// 1 CR LF; without one the prompt takes "lf" or "crlf". A change marks the
// buffer changed.
int set_line_ends(Editor& ed, int flags, int count);

}  // namespace qe
