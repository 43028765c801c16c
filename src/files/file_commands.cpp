// The file and directory commands, and the files named at start-up.
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/buffers.h"
#include "core/editor.h"
#include "core/reply.h"
#include "core/window_layout.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"
#include "files/files_internal.h"
#include "display/echo.h"
#include "commands/motion.h"
#include "japanese/kanji.h"
#include "text/line.h"
#include "text/undo_history.h"

namespace qe {

namespace {

// Puts the adjusted form of a name in the system's bytes in name, a copy
// that later calls of adjust_name leave alone; false (with the message) for
// a name too long.
bool copy_adjusted(Editor& ed, const char* system, char (&name)[FILE_NAME_SIZE]) {
    const char* adjusted = adjust_name(ed, system);
    if (!adjusted) return false;
    std::strcpy(name, adjusted);
    return true;
}

// Reads the visited file into the current buffer; a write-protected file,
// or one the user may not write, makes the buffer read-only (the user can
// still try with toggle-read-only). A read that stopped short, or that
// would not be written back as it was, has said so, and its message stays.
// Temporary files that killed saves of the file left are removed.
int read_visited_file(Editor& ed, const char* name) {
    if (char* real = ::realpath(name, nullptr)) {
        file_remove_stale_temporaries(real);
        std::free(real);
    }
    int s = read_file(ed, name);
    bool protect = file_is_write_protected(name);
    int refused = protect ? 0 : file_write_refused(ed, name);
    if (protect || refused) {
        ed.cb()->flags |= bflag::READONLY;
        if (s == TRUE && ed.kanji.read_comes_back) {
            if (protect)
                echo_print(ed, "File is write protected");
            else
                echo_print(ed, "File is write protected: %s", std::strerror(refused));
        }
    }
    return s;
}

// The code in which the next read takes the file, from a visiting
// command's argument; false for an argument that names no choice.
bool expected_code_for(int count, int* code) {
    if (count < 0)
        *code = KANJI_NIL;
    else if (count == 4)
        *code = KANJI_T;  // a bare universal-argument: detect
    else if (const KanjiCodeRow* row = kanji_code_row(count); row && row->settable)
        *code = count;
    else
        return false;
    return true;
}

// Puts kanji-expected-code back when a visit ends.
class ExpectedCodeRestore {
public:
    explicit ExpectedCodeRestore(Editor& ed) : ed_(ed), saved_(ed.kanji.expected_code) {}
    ~ExpectedCodeRestore() { ed_.kanji.expected_code = saved_; }
    ExpectedCodeRestore(const ExpectedCodeRestore&) = delete;
    ExpectedCodeRestore& operator=(const ExpectedCodeRestore&) = delete;

private:
    Editor& ed_;
    int saved_;
};

enum class Visit { Here, OtherWindow, ReadOnly };

bool show_visited(Editor& ed, Buffer* bp, Visit how) {
    if (how == Visit::OtherWindow) {
        Window* wp = popup_buffer(ed, bp);
        if (!wp) return false;
        ed.current_window = wp;
    } else if (show_buffer(ed, bp, ed.cw(), wflag::FULL) != TRUE) {
        return false;
    }
    ed.current_buffer = bp;
    return true;
}

int visit(Editor& ed, int flags, int count, const char* prompt, Visit how) {
    char name[FILE_NAME_SIZE];
    int s = read_adjusted_name(ed, prompt, name);
    if (s != TRUE) return s;
    ExpectedCodeRestore restore(ed);
    if (flags & arg::ANY) {
        int code;
        if (!expected_code_for(count, &code)) {
            echo_print(ed, "Invalid argument %d", count);
            return FALSE;
        }
        ed.kanji.expected_code = code;
    }
    Buffer* bp = buffer_for_file(ed, name);
    if (!bp || !show_visited(ed, bp, how)) return FALSE;
    if (bp->file_name[0] != '\0') {
        // Already visited: shown as it is, not read again.
        if (how == Visit::ReadOnly) {
            bp->flags |= bflag::READONLY;
            mark_mode_lines(ed, bp);
        }
        return TRUE;
    }
    if (how != Visit::ReadOnly) return read_visited_file(ed, name);
    s = read_file(ed, name);
    bp->flags |= bflag::READONLY;
    return s;
}

}  // namespace

int read_adjusted_name(Editor& ed, const char* prompt, char (&name)[FILE_NAME_SIZE]) {
    char reply[FILE_NAME_SIZE];
    int s = echo_read_flags(ed, prompt, reply, sizeof reply, FILE_REPLY);
    if (s != TRUE) return s;
    std::string system;
    return system_name(ed, reply, system) && copy_adjusted(ed, system.c_str(), name) ? TRUE : FALSE;
}

int find_file(Editor& ed, int flags, int count) { return visit(ed, flags, count, "Find file: ", Visit::Here); }

int find_file_other_window(Editor& ed, int flags, int count) {
    return visit(ed, flags, count, "Find file in other window: ", Visit::OtherWindow);
}

int find_file_read_only(Editor& ed, int flags, int count) {
    return visit(ed, flags, count, "Find file read-only: ", Visit::ReadOnly);
}

int insert_file(Editor& ed, int, int) {
    char reply[FILE_NAME_SIZE];
    int s = echo_read_flags(ed, "Insert file: ", reply, sizeof reply, FILE_REPLY);
    if (s != TRUE) return s;
    if (ed.cb()->read_only()) {
        readonly_message(ed);
        return TRUE;
    }
    char name[FILE_NAME_SIZE];
    std::string system;
    if (!system_name(ed, reply, system) || !copy_adjusted(ed, system.c_str(), name)) return FALSE;
    return insert_file_text(ed, name, nullptr);
}

int cd(Editor& ed, int, int) {
    char reply[FILE_NAME_SIZE];
    int s = echo_read_flags(ed, "Change default directory: ", reply, sizeof reply, FILE_REPLY);
    if (s != TRUE) return s;
    // An empty reply replayed from a macro means the current directory.
    std::string target = ed.files.directory;
    if (reply[0] && !system_name(ed, reply, target)) return FALSE;
    if (::chdir(target.c_str()) != 0) {
        echo_print(ed, "Can't change dir to %s", reply);
        return FALSE;
    }
    if (!directory_record(ed)) {
        // Changed into a directory whose name cannot be learnt (it has been
        // removed): go back where the recorded directory says.
        if (::chdir(ed.files.directory.c_str()) != 0) {
            // The old directory may be gone too; relative names still go
            // by the recorded one.
        }
        echo_print(ed, "Can't change dir to %s", reply);
        return FALSE;
    }
    echo_print(ed, "Current directory is now %s", shown_name(ed, ed.files.directory.c_str()).c_str());
    return TRUE;
}

int pwd(Editor& ed, int, int) {
    echo_print(ed, "Current directory: %s", shown_name(ed, ed.files.directory.c_str()).c_str());
    return TRUE;
}

int set_line_ends(Editor& ed, int flags, int count) {
    LineEnd end;
    if (flags & arg::ANY) {
        if (count != 0 && count != 1) {
            echo_print(ed, "Invalid argument %d", count);
            return FALSE;
        }
        end = count ? LineEnd::CRLF : LineEnd::LF;
    } else {
        char reply[16];
        int s = echo_read(ed, "Line ends (LF or CRLF): ", reply, sizeof reply);
        if (s != TRUE) return s;
        if (strcasecmp(reply, "lf") == 0) {
            end = LineEnd::LF;
        } else if (strcasecmp(reply, "crlf") == 0) {
            end = LineEnd::CRLF;
        } else {
            echo_print(ed, "Line ends are LF or CRLF");
            return FALSE;
        }
    }
    Buffer* bp = ed.cb();
    if (bp->line_end == end) return TRUE;
    if (bp->read_only()) {
        readonly_message(ed);
        return TRUE;
    }
    // The file changes at the next save, so the buffer no longer matches it,
    // and no undo gives back what was last read or saved.
    bp->line_end = end;
    bp->flags |= bflag::CHANGED;
    undo_forget_clean(bp->undo);
    mark_mode_lines(ed, bp);
    return TRUE;
}

void visit_startup_files(Editor& ed, const std::vector<StartFile>& files) {
    for (const StartFile& file : files) {
        char name[FILE_NAME_SIZE];
        if (!copy_adjusted(ed, file.name, name)) continue;
        Buffer* bp = buffer_for_file(ed, name);
        if (!bp) continue;
        ed.current_buffer = bp;
        show_buffer(ed, bp, ed.cw(), 0);
        read_visited_file(ed, name);
        if (file.line > 0) goto_line(ed, arg::DIGITS | arg::QUIET, file.line);
    }
}

}  // namespace qe
