// Writing buffers to files: save-buffer with its backup, write-file and the
// backup switch.
#include <cstring>
#include <new>
#include <string>

#include "core/editor.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"
#include "files/files_internal.h"
#include "screen/echo.h"
#include "text/line.h"

namespace qe {

int write_buffer(Editor& ed, Buffer* bp, const char* name) {
    if (!kanji_buffer_writable(ed, bp)) return FALSE;
    if (file_open_write(ed, name) != fio::OK) return FALSE;
    bool written = file_write_buffer(ed, bp) == fio::OK;
    bool closed = file_close(ed) == fio::OK;
    if (!written) return FALSE;
    if (!closed) {
        // The last bytes did not reach the file.
        echo_print(ed, "Write I/O error");
        return FALSE;
    }
    echo_print(ed, "Wrote %s", name);
    return TRUE;
}

int buffer_save(Editor& ed, Buffer* bp) {
    if (!bp->changed()) {
        echo_print(ed, "(No changes need to be saved)");
        return TRUE;
    }
    if (bp->file_name[0] == '\0') {
        echo_print(ed, "No file name");
        return FALSE;
    }
    if (!kanji_buffer_writable(ed, bp)) return FALSE;  // before the old file is moved away
    int mode = -1;
    if (ed.files.backups && (bp->flags & bflag::BACKUP)) {
        mode = file_mode(bp->file_name);
        int s = file_backup(ed, bp->file_name);
        if (s == 2) return FALSE;
        if (s == 0) {
            int answer = echo_yes_or_no(ed, "Backup error, save anyway");
            if (answer != TRUE) return answer;
        }
    }
    int s = write_buffer(ed, bp, bp->file_name);
    if (s != TRUE) return s;
    if (mode >= 0) file_set_mode(bp->file_name, mode);
    bp->flags &= static_cast<uint8_t>(~(bflag::CHANGED | bflag::BACKUP));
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
