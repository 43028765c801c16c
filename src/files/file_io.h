// The file I/O layer: one current stream for reading or writing, line input
// in pieces, line output through the kanji conversion, backups, permission
// bits and the write-protection test.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "text/buffer.h"

namespace qe {

struct Editor;

// Results of the stream operations.
namespace fio {
inline constexpr int OK = 0;
inline constexpr int NOT_FOUND = 1;
inline constexpr int END = 2;       // end of file; the bytes before it form the last line
inline constexpr int ERROR = 3;
inline constexpr int LONG = 4;      // the caller's buffer filled before a newline
}  // namespace fio

// The size of the pieces in which lines are read.
inline constexpr int READ_PIECE = 256;

struct FileState {
    // At most one file is open: for reading (a descriptor and its buffer)
    // or for writing (a stream).
    int input = -1;
    std::unique_ptr<unsigned char[]> input_buffer;
    int input_pos = 0;
    int input_end = 0;
    std::FILE* stream = nullptr;
    std::string directory;              // the current directory, absolute
    char adjusted[FILE_NAME_SIZE] = {}; // the last result of adjust_name
    bool backups = true;                // make-backup-files
    int read_errno = 0;                 // the reason of the last failed read

    // The system calls the layer opens and reads through; null for the
    // real ones. Tests put faults here.
    int (*sys_open)(const char* name, int flags) = nullptr;
    long (*sys_read)(int fd, void* buf, unsigned long size) = nullptr;

    FileState() = default;
    ~FileState();
    FileState(const FileState&) = delete;
    FileState& operator=(const FileState&) = delete;
};

// NOT_FOUND when the file does not exist. ERROR, after a message naming
// the file, when it exists but cannot be opened (the system's reason), when
// it is not a regular file (a named pipe, socket, device or directory is
// never read, so nothing can block), or when there is no memory for the
// input buffer.
int file_open_read(Editor& ed, const char* name);
// Refuses, with the same message, to write to an existing named pipe or
// socket; ERROR after "Cannot open file for writing" when it cannot be opened.
int file_open_write(Editor& ed, const char* name);
int file_close(Editor& ed);
// Shows the whole open file, from its start, to `see` piece by piece until
// it returns false; the reading of lines is not disturbed. False when the
// file cannot be read so (not a regular file, or a read error).
bool file_scan(Editor& ed, const std::function<bool(const unsigned char*, int)>& see);
// Reads up to `size` bytes of the next line into buf (the newline is not
// stored); the length is stored for OK and END only.
int file_read_line(Editor& ed, unsigned char* buf, int size, int* length);
// Writes every line of bp in its kanji code, a newline between lines.
int file_write_buffer(Editor& ed, Buffer* bp);

// Renames name to name~ (an old name~ is removed first): 1 done, 0 failed,
// 2 out of memory.
int file_backup(Editor& ed, const char* name);
// The mode bits (mode & 07777), or -1 when the file's status cannot be read.
int file_mode(const char* name);
void file_set_mode(const char* name, int bits);
// True when the file exists and its owner-write bit is clear.
bool file_is_write_protected(const char* name);

}  // namespace qe
