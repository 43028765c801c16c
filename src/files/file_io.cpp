#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/editor.h"
#include "screen/echo.h"
#include "text/line.h"

namespace qe {

namespace {

// Files are read and written in big blocks.
constexpr int BLOCK = 64 * 1024;

}  // namespace

FileState::~FileState() {
    if (stream) std::fclose(stream);
    if (input >= 0) ::close(input);
}

int file_open_read(Editor& ed, const char* name) {
    file_close(ed);
    FileState& fs = ed.files;
    if (!fs.input_buffer) {
        fs.input_buffer.reset(new (std::nothrow) unsigned char[BLOCK]);
        if (!fs.input_buffer) {
            echo_print(ed, "Can't get %d bytes", BLOCK);
            return fio::ERROR;
        }
    }
    // Whatever the reason, a file that cannot be opened counts as missing.
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fio::NOT_FOUND;
    fs.input = fd;
    fs.input_pos = fs.input_end = 0;
    return fio::OK;
}

int file_open_write(Editor& ed, const char* name) {
    file_close(ed);
    std::FILE* f = std::fopen(name, "w");
    if (!f) {
        echo_print(ed, "Cannot open file for writing");
        return fio::ERROR;
    }
    std::setvbuf(f, nullptr, _IOFBF, BLOCK);
    ed.files.stream = f;
    return fio::OK;
}

int file_close(Editor& ed) {
    FileState& fs = ed.files;
    int s = fio::OK;
    if (fs.stream && std::fclose(fs.stream) != 0) s = fio::ERROR;
    fs.stream = nullptr;
    if (fs.input >= 0) ::close(fs.input);
    fs.input = -1;
    return s;
}

namespace {

// Fills the empty input buffer: the bytes read, 0 at the end, -1 on error.
int refill(FileState& fs) {
    ssize_t r;
    do r = ::read(fs.input, fs.input_buffer.get(), BLOCK);
    while (r < 0 && errno == EINTR);
    fs.input_pos = 0;
    fs.input_end = r > 0 ? static_cast<int>(r) : 0;
    return static_cast<int>(r);
}

}  // namespace

bool file_scan(Editor& ed, const std::function<bool(const unsigned char*, int)>& see) {
    FileState& fs = ed.files;
    struct stat st;
    if (fs.input < 0 || ::fstat(fs.input, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The input buffer is empty until the first line is read.
    if (fs.input_pos != fs.input_end) return false;
    unsigned char* block = fs.input_buffer.get();
    for (off_t at = 0;;) {
        ssize_t r = ::pread(fs.input, block, BLOCK, at);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0 || !see(block, static_cast<int>(r))) return true;
        at += r;
    }
}

int file_read_line(Editor& ed, unsigned char* buf, int size, int* length) {
    FileState& fs = ed.files;
    int n = 0;
    while (n < size) {
        if (fs.input_pos == fs.input_end) {
            int r = refill(fs);
            if (r < 0) {
                echo_print(ed, "File read error");
                return fio::ERROR;
            }
            if (r == 0) {
                *length = n;
                return fio::END;
            }
        }
        const unsigned char* from = fs.input_buffer.get() + fs.input_pos;
        int avail = std::min(fs.input_end - fs.input_pos, size - n);
        auto* nl = static_cast<const unsigned char*>(std::memchr(from, '\n', static_cast<std::size_t>(avail)));
        int k = nl ? static_cast<int>(nl - from) : avail;
        std::memcpy(buf + n, from, static_cast<std::size_t>(k));
        n += k;
        fs.input_pos += k;
        if (nl) {
            ++fs.input_pos;  // the newline is not stored
            *length = n;
            return fio::OK;
        }
    }
    // The buffer is full; a newline that comes next is read by the next call.
    return fio::LONG;
}

int file_write_buffer(Editor& ed, Buffer* bp) {
    std::FILE* f = ed.files.stream;
    int code = bp->kanji_code;
    kanji_file_begin(ed, bp);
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
