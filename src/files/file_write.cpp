// Writing buffers to files: save-buffer with its backup, write-file and the
// backup switch.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/editor.h"
#include "core/reply.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"
#include "japanese/kanji.h"
#include "files/files_internal.h"
#include "files/journal.h"
#include "display/echo.h"
#include "japanese/kanji.h"
#include "text/line.h"

namespace qe {

bool write_open_file(Editor& ed, Buffer* bp) {
    bool ok = file_write_buffer(ed, bp) == fio::OK && file_sync(ed) == fio::OK;
    if (file_close(ed) != fio::OK && ok) {
        // The last bytes did not reach the file.
        echo_print(ed, "Write I/O error");
        ok = false;
    }
    return ok;
}

namespace {

// Where and how a file is written. The usual way writes a temporary file
// beside it and renames that over it, so that the file on disk is at every
// moment either the old text or the new; for a symbolic link that is done
// beside its target, and the link stays a link. A file that would not be
// the same file afterwards is written in place: a file with more than one
// name, anything but a regular file, a file whose owner the editor cannot
// give to a new file, and a name a rename cannot replace (a mount point).
struct SaveTarget {
    std::string path;         // the file written: name, or the target of a link
    bool exists = false;
    bool in_place = false;
    bool regular = false;
    struct stat st {};
};

SaveTarget save_target(const char* name) {
    SaveTarget t;
    t.path = name;
    struct stat lst;
    if (::lstat(name, &lst) != 0) return t;  // a new file
    if (S_ISLNK(lst.st_mode)) {
        char* real = ::realpath(name, nullptr);
        if (!real || ::stat(real, &t.st) != 0) {
            std::free(real);
            t.in_place = true;  // a dangling link: writing through it makes its target
            return t;
        }
        t.path = real;
        std::free(real);
    } else {
        t.st = lst;
    }
    t.exists = true;
    t.regular = S_ISREG(t.st.st_mode);
    if (!t.regular || t.st.st_nlink > 1) t.in_place = true;
    return t;
}

// The backup of a save. In place it is a complete, synced copy made before
// the first byte is written; on the temporary file's route another name of
// the old file, made after the new text is written. A backup is made once:
// once made, the buffer no longer asks for one, even when the save then
// fails, so that a later save cannot put a half-written file in the
// backup's place. *linked tells that the backup is another name of the file.
int make_backup(Editor& ed, Buffer* bp, const SaveTarget& t, bool* linked) {
    *linked = false;
    if (!bp || !ed.files.backups || !(bp->flags & bflag::BACKUP)) return TRUE;
    int s;
    ed.files.backup_errno = 0;
    if (!t.in_place)
        s = file_backup_link(ed, bp->file_name, t.path.c_str(), linked);
    else if (t.regular)
        s = file_backup_copy(ed, bp->file_name, t.path.c_str());
    else if (t.exists)
        s = 1;  // a device or the like: nothing to keep
    else
        s = (ed.files.backup_errno = ENOENT, 0);
    if (s == 2) return FALSE;
    if (s == 1) {
        bp->flags &= static_cast<uint8_t>(~bflag::BACKUP);
        return TRUE;
    }
    char question[160];
    std::snprintf(question, sizeof question, "Backup error (%s), save anyway", std::strerror(ed.files.backup_errno));
    return echo_yes_or_no(ed, question);
}

int write_in_place(Editor& ed, Buffer* bp, Buffer* backup_of, const SaveTarget& t) {
    bool linked;
    int s = make_backup(ed, backup_of, t, &linked);
    if (s != TRUE) return s;
    if (file_open_write(ed, t.path.c_str()) != fio::OK) return FALSE;
    return write_open_file(ed, bp) ? TRUE : FALSE;
}

// The temporary file's route; back to writing in place where the directory,
// the owner or the name does not allow it.
int write_through_temporary(Editor& ed, Buffer* bp, Buffer* backup_of, SaveTarget& t) {
    std::string temp;
    int opened = file_open_temporary(ed, t.path.c_str(), temp);
    if (opened == fio::NOT_FOUND) {
        t.in_place = true;
        return write_in_place(ed, bp, backup_of, t);
    }
    if (opened != fio::OK) return FALSE;
    // Known while it exists, so that an emergency exit can remove it.
    struct Known {
        FileState& fs;
        ~Known() { fs.temporary.clear(); }
    } known{ed.files};
    ed.files.temporary = temp;
    if (t.exists && !file_take_owner_and_mode(ed, t.st)) {
        file_close(ed);
        ::unlink(temp.c_str());
        t.in_place = true;
        return write_in_place(ed, bp, backup_of, t);
    }
    if (!t.exists) file_take_default_mode(ed);
    bool linked = false;
    // The old file is still there, now also under the backup's name: a file
    // with two names would next be written in place, into the backup too.
    // It gets its one name back and the backup is due again.
    auto unlink_backup = [&] {
        if (!linked) return;
        file_backup_undo(ed, backup_of->file_name, t.path.c_str());
        backup_of->flags |= bflag::BACKUP;
    };
    int s = write_open_file(ed, bp) ? make_backup(ed, backup_of, t, &linked) : FALSE;
    if (s != TRUE) {
        ::unlink(temp.c_str());
        unlink_backup();
        return s;
    }
    int replaced = file_replace(ed, temp.c_str(), t.path.c_str());
    if (replaced == fio::OK) return TRUE;
    if (replaced == fio::ERROR && ::access(temp.c_str(), F_OK) != 0) return FALSE;  // in place, but its directory not synced
    ::unlink(temp.c_str());
    unlink_backup();
    if (replaced == fio::ERROR) return FALSE;
    // The name cannot be replaced: the file is written in place, after a
    // copy of it where a backup is due.
    t.in_place = true;
    return write_in_place(ed, bp, backup_of, t);
}

// Writes bp to name, with the backup of backup_of's file when that is due.
// "Wrote" is shown only when the text has reached the disk.
int save_to(Editor& ed, Buffer* bp, const char* name, Buffer* backup_of) {
    if (!kanji_buffer_writable(ed, bp)) return FALSE;  // before anything is written or moved
    SaveTarget t = save_target(name);
    file_remove_stale_temporaries(t.path.c_str());
    int s = t.in_place ? write_in_place(ed, bp, backup_of, t) : write_through_temporary(ed, bp, backup_of, t);
    if (s == TRUE) echo_print(ed, "Wrote %s", shown_name(ed, name).c_str());
    return s;
}

}  // namespace

int write_buffer(Editor& ed, Buffer* bp, const char* name) { return save_to(ed, bp, name, nullptr); }

int buffer_save(Editor& ed, Buffer* bp) {
    if (!bp->changed()) {
        echo_print(ed, "(No changes need to be saved)");
        return TRUE;
    }
    if (bp->file_name[0] == '\0') {
        echo_print(ed, "No file name");
        return FALSE;
    }
    int s = save_to(ed, bp, bp->file_name, bp);
    if (s != TRUE) return s;
    bp->flags &= static_cast<uint8_t>(~(bflag::CHANGED | bflag::BACKUP));
    journal_saved(ed, bp);
    mark_mode_lines(ed, bp);
    return TRUE;
}

int save_buffer(Editor& ed, int, int) { return buffer_save(ed, ed.cb()); }

int write_file(Editor& ed, int, int) {
    char name[FILE_NAME_SIZE];
    int s = read_adjusted_name(ed, "Write file: ", name);
    if (s != TRUE) return s;
    Buffer* bp = ed.cb();
    s = write_buffer(ed, bp, name);
    if (s != TRUE) return s;
    std::strcpy(bp->file_name, name);
    bp->flags &= static_cast<uint8_t>(~(bflag::CHANGED | bflag::BACKUP));
    try {
        bp->name = buffer_name_for(ed, name, bp);
    } catch (const std::bad_alloc&) {
        // The old name stays.
    }
    journal_saved(ed, bp);
    mark_mode_lines(ed, bp);
    return TRUE;
}

int make_backup_files(Editor& ed, int flags, int count) {
    FileState& fs = ed.files;
    fs.backups = (flags & arg::ANY) ? count > 0 : !fs.backups;
    echo_print(ed, "Backup files %sabled", fs.backups ? "en" : "dis");
    return TRUE;
}

}  // namespace qe
