#include "files/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/editor.h"
#include "screen/echo.h"
#include "text/line.h"

namespace qe {

namespace {

// Large stream buffers: files are read and written in big blocks.
constexpr std::size_t STREAM_BUFFER = 64 * 1024;

int open_stream(Editor& ed, const char* name, const char* how) {
    file_close(ed);
    std::FILE* f = std::fopen(name, how);
    if (!f) return fio::ERROR;
    std::setvbuf(f, nullptr, _IOFBF, STREAM_BUFFER);
    ed.files.stream = f;
    return fio::OK;
}

}  // namespace

FileState::~FileState() {
    if (stream) std::fclose(stream);
}

int file_open_read(Editor& ed, const char* name) {
    // Whatever the reason, a file that cannot be opened counts as missing.
    return open_stream(ed, name, "r") == fio::OK ? fio::OK : fio::NOT_FOUND;
}

int file_open_write(Editor& ed, const char* name) {
    if (open_stream(ed, name, "w") == fio::OK) return fio::OK;
    echo_print(ed, "Cannot open file for writing");
    return fio::ERROR;
}

int file_close(Editor& ed) {
    FileState& fs = ed.files;
    int s = fio::OK;
    if (fs.stream && std::fclose(fs.stream) != 0) s = fio::ERROR;
    fs.stream = nullptr;
    return s;
}

int file_read_line(Editor& ed, unsigned char* buf, int size, int* length) {
    std::FILE* f = ed.files.stream;
    for (int n = 0; n < size; ++n) {
        int c = getc_unlocked(f);
        if (c == '\n') {
            *length = n;
            return fio::OK;
        }
        if (c == EOF) {
            if (std::ferror(f)) {
                echo_print(ed, "File read error");
                return fio::ERROR;
            }
            *length = n;
            return fio::END;
        }
        buf[n] = static_cast<unsigned char>(c);
    }
    return fio::LONG;
}

int file_write_buffer(Editor& ed, Buffer* bp) {
    std::FILE* f = ed.files.stream;
    int code = bp->kanji_code;
    kanji_file_begin(ed);
    for (Line* lp = bp->first_line(); lp != bp->header && !std::ferror(f); lp = lp->fwd) {
        kanji_file_write_line(ed, lp->text, lp->used, f, code);
        kanji_file_end_line(ed, f, code);
        // The last line never gets a newline.
        if (lp->fwd != bp->header) putc_unlocked('\n', f);
    }
    if (std::fflush(f) != 0 || std::ferror(f)) {
        echo_print(ed, "Write I/O error");
        return fio::ERROR;
    }
    return fio::OK;
}

int file_backup(Editor& ed, const char* name) {
    std::size_t n = std::strlen(name);
    auto* backup = static_cast<char*>(std::malloc(n + 2));
    if (!backup) {
        echo_print(ed, "Can't get %d bytes", static_cast<int>(n + 1));
        return 2;
    }
    std::memcpy(backup, name, n);
    backup[n] = '~';
    backup[n + 1] = '\0';
    ::unlink(backup);
    int done = std::rename(name, backup) == 0 ? 1 : 0;
    std::free(backup);
    return done;
}

int file_mode(const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

void file_set_mode(const char* name, int bits) { ::chmod(name, static_cast<mode_t>(bits)); }

bool file_is_write_protected(const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

}  // namespace qe
