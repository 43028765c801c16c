// The file I/O layer: one current stream for reading or writing, line input
// in pieces, line output through the kanji conversion, backups, permission
// bits and the write-protection test.
#pragma once

#include <sys/stat.h>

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

// The system calls of writing a file, named for the fault hook.
enum class FileCall { Open, Write, Sync, Close, Rename, SyncDirectory, Backup, Link, Access };

struct FileState {
    // At most one file is open: for reading (a descriptor and its buffer)
    // or for writing (a stream over the descriptor `output`).
    int input = -1;
    std::unique_ptr<unsigned char[]> input_buffer;
    int input_pos = 0;
    int input_end = 0;
    std::FILE* stream = nullptr;
    int output = -1;
    // Asked before each call of a write; a result other than 0 makes the
    // call fail with that errno. Tests use it to make any step fail.
    std::function<int(FileCall)> fault;
    bool sync = true;                   // saves reach the disk before "Wrote"
    std::string temporary;              // the temporary file of a save under way
    std::string directory;              // the current directory, absolute
    char adjusted[FILE_NAME_SIZE] = {}; // the last result of adjust_name
    bool backups = true;                // make-backup-files
    int read_errno = 0;                 // the reason of the last failed read
    int backup_errno = 0;               // the reason of the last failed backup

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
// Opens name for writing in place (created or cut to nothing).
// Refuses, with the same message, to write to an existing named pipe or
// socket; ERROR after "Cannot open file for writing: REASON" when it cannot
// be opened.
int file_open_write(Editor& ed, const char* name);
// Creates a new file, never one that exists: OK, NOT_FOUND when the name
// is taken, ERROR when it cannot be made. No message is shown.
int file_open_new(Editor& ed, const char* name, int mode);
// Creates a temporary file ".NAME.qe-partial-PID-RANDOM" beside name,
// exclusively and with mode 0600, and puts its name in temp: OK; NOT_FOUND
// when the directory does not let the editor write there (no message);
// ERROR after "Cannot open file for writing: REASON".
int file_open_temporary(Editor& ed, const char* name, std::string& temp);
// Removes the temporary files of name left by saves whose process no longer
// runs (the user's own regular files only); the number removed.
int file_remove_stale_temporaries(const char* name);
// Closes the output file and removes the temporary file of a save that
// cannot go on.
void file_abandon_temporary(Editor& ed);
// Gives the open output file the owner, group and permission bits of st;
// false when they cannot all be given.
bool file_take_owner_and_mode(Editor& ed, const struct stat& st);
// Sets the permission bits of a new file as the umask gives them.
void file_take_default_mode(Editor& ed);
// Writes out what the stream holds and, with sync on, waits until the disk
// has it: OK, or ERROR after "Write I/O error".
int file_sync(Editor& ed);
// OK, or ERROR when the output file could not be closed cleanly.
int file_close(Editor& ed);
// Renames temp over name and, with sync on, syncs the directory: OK;
// NOT_FOUND, with temp left and no message, when name cannot be replaced
// by a rename (a mount point, another file system); else ERROR after a
// message naming the failure.
int file_replace(Editor& ed, const char* temp, const char* name);
// Gives the complete file temp the new name `name`, never over a file that
// exists, and syncs the directory: OK; NOT_FOUND when the name is taken;
// ERROR otherwise. No message is shown.
int file_publish(Editor& ed, const char* temp, const char* name);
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
// Makes name~ another name of the file `target` (replacing an old name~
// whole), so that the old text stays where it is while a new file takes
// target's place; sets *linked. Where no second name can be made (another
// file system, no links), makes the copy of file_backup_copy instead.
// Results as file_backup; on failure backup_errno holds the reason.
int file_backup_link(Editor& ed, const char* name, const char* target, bool* linked);
// Takes back a file_backup_link whose file then could not be replaced:
// name~ is removed while it is another name of target.
void file_backup_undo(Editor& ed, const char* name, const char* target);
// Copies the regular file target to name~, a file of its own with target's
// permission bits (and its owner and group where the user may give them),
// written under a temporary name, synced, then renamed over an old name~.
// Results as file_backup; on failure backup_errno holds the reason.
int file_backup_copy(Editor& ed, const char* name, const char* target);
// The mode bits (mode & 07777), or -1 when the file's status cannot be read.
int file_mode(const char* name);
void file_set_mode(const char* name, int bits);
// True when the file exists and its owner-write bit is clear.
bool file_is_write_protected(const char* name);
// The system's reason (EACCES, EROFS, ...) why the existing file name may
// not be written by this user, or 0.
int file_write_refused(Editor& ed, const char* name);

}  // namespace qe
