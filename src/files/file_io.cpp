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

// What a file is when it is not a regular file.
const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a directory";
    return "not a regular file";
}

void refuse_kind(Editor& ed, const char* name, const struct stat& st) {
    echo_print(ed, "%s is %s, not a regular file", name, kind_of(st.st_mode));
}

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
    // Opened without blocking: a named pipe would wait here for a writer.
    int fd = fs.sys_open ? fs.sys_open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                         : ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd < 0) {
        int reason = errno;
        if (reason == ENOENT) return fio::NOT_FOUND;
        if (::stat(name, &st) == 0 && !S_ISREG(st.st_mode)) refuse_kind(ed, name, st);  // a socket, say
        else echo_print(ed, "%s: %s", name, std::strerror(reason));
        return fio::ERROR;
    }
    if (::fstat(fd, &st) != 0) {
        echo_print(ed, "%s: %s", name, std::strerror(errno));
        ::close(fd);
        return fio::ERROR;
    }
    if (!S_ISREG(st.st_mode)) {
        refuse_kind(ed, name, st);
        ::close(fd);
        return fio::ERROR;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fs.input = fd;
    fs.input_pos = fs.input_end = 0;
    return fio::OK;
}

int file_open_write(Editor& ed, const char* name) {
    file_close(ed);
    // Opening a named pipe for writing waits for a reader; a socket cannot
    // be opened at all. Devices such as /dev/null are written as files are.
    struct stat st;
    if (::stat(name, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        refuse_kind(ed, name, st);
        return fio::ERROR;
    }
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
    long r;
    do r = fs.sys_read ? fs.sys_read(fs.input, fs.input_buffer.get(), BLOCK) : ::read(fs.input, fs.input_buffer.get(), BLOCK);
    while (r < 0 && errno == EINTR);
    if (r < 0) fs.read_errno = errno;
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
