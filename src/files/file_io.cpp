#include "files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/editor.h"
#include "files/file_names.h"
#include "japanese/kanji.h"
#include "display/echo.h"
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
    echo_print(ed, "%s is %s, not a regular file", shown_name(ed, name).c_str(), kind_of(st.st_mode));
}

}  // namespace

FileState::~FileState() {
    fault = nullptr;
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
        else echo_print(ed, "%s: %s", shown_name(ed, name).c_str(), std::strerror(reason));
        return fio::ERROR;
    }
    if (::fstat(fd, &st) != 0) {
        echo_print(ed, "%s: %s", shown_name(ed, name).c_str(), std::strerror(errno));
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

namespace {

// The fault a test asked for at this call, or 0.
int fault(const FileState& fs, FileCall call) { return fs.fault ? fs.fault(call) : 0; }

// The stream of an output file: stdio buffering over the descriptor, with
// every write and the close going through the fault hook.
struct Output {
    FileState* fs;
    int fd;
};

ssize_t output_write(void* cookie, const char* buf, std::size_t n) {
    auto* o = static_cast<Output*>(cookie);
    if (int e = fault(*o->fs, FileCall::Write)) {
        errno = e;
        return 0;  // stdio takes 0 as an error
    }
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(o->fd, buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return 0;
        done += static_cast<std::size_t>(w);
    }
    return static_cast<ssize_t>(n);
}

int output_close(void* cookie) {
    std::unique_ptr<Output> o(static_cast<Output*>(cookie));
    int e = fault(*o->fs, FileCall::Close);
    int r = ::close(o->fd);
    if (e) {
        errno = e;
        return -1;
    }
    return r;
}

// Opens with the fault hook asked first; -1 with errno on failure.
int open_output(FileState& fs, const char* name, int flags, int mode) {
    if (int e = fault(fs, FileCall::Open)) {
        errno = e;
        return -1;
    }
    int fd;
    do fd = ::open(name, flags | O_WRONLY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Makes the stream of an open descriptor the current output.
int attach_output(Editor& ed, int fd) {
    FileState& fs = ed.files;
    auto* o = new (std::nothrow) Output{&fs, fd};
    std::FILE* f = o ? fopencookie(o, "w", cookie_io_functions_t{nullptr, output_write, nullptr, output_close}) : nullptr;
    if (!f) {
        delete o;
        ::close(fd);
        return fio::ERROR;
    }
    std::setvbuf(f, nullptr, _IOFBF, BLOCK);
    fs.stream = f;
    fs.output = fd;
    return fio::OK;
}

// fsync, where the file is one that can be synced (not a terminal, a pipe or
// a device such as /dev/null).
bool sync_fd(const FileState& fs, int fd, FileCall call) {
    if (int e = fault(fs, call)) {
        errno = e;
        return false;
    }
    if (::fsync(fd) == 0) return true;
    return errno == EINVAL || errno == EROFS;
}


}  // namespace

int file_open_write(Editor& ed, const char* name) {
    file_close(ed);
    // Opening a named pipe for writing waits for a reader; a socket cannot
    // be opened at all. Devices such as /dev/null are written as files are.
    struct stat st;
    if (::stat(name, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        refuse_kind(ed, name, st);
        return fio::ERROR;
    }
    int fd = open_output(ed.files, name, O_CREAT | O_TRUNC, 0666);
    int reason = errno;
    if (fd < 0 || attach_output(ed, fd) != fio::OK) {
        echo_print(ed, "Cannot open file for writing: %s", std::strerror(fd < 0 ? reason : ENOMEM));
        return fio::ERROR;
    }
    return fio::OK;
}

int file_open_new(Editor& ed, const char* name, int mode) {
    file_close(ed);
    int fd = open_output(ed.files, name, O_CREAT | O_EXCL, mode);
    if (fd < 0) return errno == EEXIST ? fio::NOT_FOUND : fio::ERROR;
    return attach_output(ed, fd);
}

namespace {

// Temporary files are named ".NAME.qe-partial-PID-RANDOM" beside NAME: the
// process that writes it, and a random part no other user can guess ahead.
constexpr const char* PARTIAL = ".qe-partial-";
constexpr std::size_t RANDOM_CHARS = 8;
// Long names are cut so that the temporary name fits a directory entry.
constexpr std::size_t TEMP_BASE_MAX = 200;

std::string temporary_prefix(const char* name) {
    const char* base = path_last_component(name);
    std::string b(base, std::min(std::strlen(base), TEMP_BASE_MAX));
    return std::string(name, static_cast<std::size_t>(base - name)) + "." + b + PARTIAL;
}

std::string random_part() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[RANDOM_CHARS];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet (early boot): the clock and the address of a local.
        auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    reinterpret_cast<std::uintptr_t>(&bytes);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>((seed = seed * 6364136223846793005ull + 1) >> 56);
    }
    std::string r;
    for (unsigned char b : bytes) r += digits[b % 36];
    return r;
}

// A name for a temporary file beside name that does not exist now.
std::string temporary_name(const char* name) {
    return temporary_prefix(name) + std::to_string(::getpid()) + "-" + random_part();
}

}  // namespace

int file_open_temporary(Editor& ed, const char* name, std::string& temp) {
    file_close(ed);
    // In the file's own directory, so that the rename stays on one file system.
    int reason = EEXIST;
    for (int tries = 0; tries < 100; ++tries) {
        temp = temporary_name(name);
        int fd = open_output(ed.files, temp.c_str(), O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            if (attach_output(ed, fd) == fio::OK) return fio::OK;
            ::unlink(temp.c_str());
            reason = ENOMEM;
            break;
        }
        reason = errno;
        if (reason == EEXIST) continue;
        // A directory the editor may not write in, or a name at the length
        // limit that leaves no room for the temporary one's: the caller
        // writes in place.
        if (reason == EACCES || reason == EPERM || reason == EROFS || reason == ENAMETOOLONG) return fio::NOT_FOUND;
        break;
    }
    echo_print(ed, "Cannot open file for writing: %s", std::strerror(reason));
    return fio::ERROR;
}

namespace {

// The PID-RANDOM after the temporary prefix of the file or of its backup
// (".NAME.qe-partial-" or ".NAME~.qe-partial-"), or null.
const char* temporary_owner(const char* entry, const std::string& prefix, const std::string& backup_prefix) {
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) == 0) return entry + prefix.size();
    if (std::strncmp(entry, backup_prefix.c_str(), backup_prefix.size()) == 0) return entry + backup_prefix.size();
    return nullptr;
}

}  // namespace

int file_remove_stale_temporaries(const char* name) {
    std::string prefix = temporary_prefix(name);
    std::string dir = directory_of(prefix.c_str());
    prefix = path_last_component(prefix.c_str());
    std::string backup_prefix = path_last_component(temporary_prefix((std::string(name) + "~").c_str()).c_str());
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        const char* p = temporary_owner(e->d_name, prefix, backup_prefix);
        if (!p) continue;
        // PID-RANDOM, and nothing else.
        char* end;
        long pid = std::strtol(p, &end, 10);
        if (end == p || *end != '-' || std::strlen(end + 1) != RANDOM_CHARS || pid <= 0) continue;
        if (pid == ::getpid()) continue;  // one of this editor's own saves
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still runs
        // Only the user's own regular files: never a link, never another user's.
        std::string path = (dir == "/" ? "" : dir) + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

void file_abandon_temporary(Editor& ed) {
    file_close(ed);
    if (!ed.files.temporary.empty()) ::unlink(ed.files.temporary.c_str());
    ed.files.temporary.clear();
}

bool file_take_owner_and_mode(Editor& ed, const struct stat& st) {
    int fd = ed.files.output;
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) return false;
    // After the owner: a change of owner clears the set-user and set-group bits.
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

void file_take_default_mode(Editor& ed) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(ed.files.output, 0666 & ~mask);
}

int file_sync(Editor& ed) {
    FileState& fs = ed.files;
    bool ok = std::fflush(fs.stream) == 0 && !std::ferror(fs.stream);
    if (ok && fs.sync) ok = sync_fd(fs, fs.output, FileCall::Sync);
    if (ok) return fio::OK;
    echo_print(ed, "Write I/O error");
    return fio::ERROR;
}

int file_close(Editor& ed) {
    FileState& fs = ed.files;
    int s = fio::OK;
    if (fs.stream && std::fclose(fs.stream) != 0) s = fio::ERROR;
    fs.stream = nullptr;
    fs.output = -1;
    if (fs.input >= 0) ::close(fs.input);
    fs.input = -1;
    return s;
}

namespace {

// Syncs the directory of name, so that a rename or a new name in it reaches
// the disk: OK, or ERROR after a message.
int sync_directory(Editor& ed, const char* name, FileCall call = FileCall::SyncDirectory) {
    FileState& fs = ed.files;
    if (!fs.sync) return fio::OK;
    std::string dir = directory_of(name);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && sync_fd(fs, fd, call);
    int e = errno;
    if (fd >= 0) ::close(fd);
    if (ok) return fio::OK;
    echo_print(ed, "Cannot sync directory %s: %s", shown_name(ed, dir.c_str()).c_str(), std::strerror(e));
    return fio::ERROR;
}

}  // namespace

int file_replace(Editor& ed, const char* temp, const char* name) {
    FileState& fs = ed.files;
    int e = fault(fs, FileCall::Rename);
    if (e || std::rename(temp, name) != 0) {
        if (!e) e = errno;
        // A mount point (a bind-mounted file) or a name on another file
        // system: only writing in place can change it.
        if (e == EBUSY || e == EXDEV) return fio::NOT_FOUND;
        echo_print(ed, "Cannot replace %s: %s", shown_name(ed, name).c_str(), std::strerror(e));
        return fio::ERROR;
    }
    return sync_directory(ed, name);
}

int file_publish(Editor& ed, const char* temp, const char* name) {
    int e = fault(ed.files, FileCall::Rename);
    if (!e && ::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_NOREPLACE) != 0) {
        e = errno;
        // A file system without the flag: a second name, then the first removed.
        if (e == EINVAL || e == ENOSYS) {
            e = ::link(temp, name) == 0 ? 0 : errno;
            if (!e) ::unlink(temp);
        }
    }
    if (e == EEXIST) return fio::NOT_FOUND;
    if (e) return fio::ERROR;
    return sync_directory(ed, name);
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
    // The byte-order mark goes only into a file written in UTF-8.
    if (bp->bom && code == KANJI_UTF8) std::fputs("\xef\xbb\xbf", f);
    bool crlf = bp->line_end == LineEnd::CRLF;
    for (Line* lp = bp->first_line(); lp != bp->header && !std::ferror(f); lp = lp->fwd) {
        kanji_file_write_line(ed, lp->text, lp->used(), f, code);
        kanji_file_end_line(ed, f, code);
        // The last line never gets a line end.
        if (lp->fwd == bp->header) continue;
        if (crlf) putc_unlocked('\r', f);
        putc_unlocked('\n', f);
    }
    if (std::fflush(f) != 0 || std::ferror(f)) {
        echo_print(ed, "Write I/O error");
        return fio::ERROR;
    }
    return fio::OK;
}

namespace {

// name followed by "~" in a block of its own, or null after a message.
std::unique_ptr<char, decltype(&std::free)> backup_name(Editor& ed, const char* name) {
    std::size_t n = std::strlen(name);
    std::unique_ptr<char, decltype(&std::free)> backup(static_cast<char*>(std::malloc(n + 2)), &std::free);
    if (!backup) {
        echo_print(ed, "Can't get %d bytes", static_cast<int>(n + 1));
        return backup;
    }
    std::memcpy(backup.get(), name, n);
    backup.get()[n] = '~';
    backup.get()[n + 1] = '\0';
    return backup;
}

// Copies every byte of the descriptor from into to.
bool copy_bytes(int from, int to) {
    static_assert(BLOCK <= 1 << 20);
    std::unique_ptr<char[]> buf(new (std::nothrow) char[BLOCK]);
    if (!buf) return false;
    for (;;) {
        ssize_t r = ::read(from, buf.get(), BLOCK);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r == 0;
        for (ssize_t done = 0; done < r;) {
            ssize_t w = ::write(to, buf.get() + done, static_cast<std::size_t>(r - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

}  // namespace

int file_backup(Editor& ed, const char* name) {
    auto backup = backup_name(ed, name);
    if (!backup) return 2;
    ::unlink(backup.get());
    return std::rename(name, backup.get()) == 0 ? 1 : 0;
}

namespace {

// Failure of a backup step: the reason is kept for the question that follows.
int backup_failed(FileState& fs, int reason) {
    fs.backup_errno = reason;
    return 0;
}

bool same_file(const char* a, const struct stat& b) {
    struct stat st;
    return ::lstat(a, &st) == 0 && st.st_dev == b.st_dev && st.st_ino == b.st_ino;
}

}  // namespace

int file_backup_link(Editor& ed, const char* name, const char* target, bool* linked) {
    *linked = false;
    auto backup = backup_name(ed, name);
    if (!backup) return 2;
    FileState& fs = ed.files;
    if (int e = fault(fs, FileCall::Backup)) return backup_failed(fs, e);
    // A second name made under a temporary name and renamed over the old
    // backup, so that the old backup stays whole until the new one is there.
    int e = EEXIST;
    for (int tries = 0; tries < 100 && e == EEXIST; ++tries) {
        std::string temp = temporary_name(backup.get());
        e = fault(fs, FileCall::Link);
        if (!e && ::link(target, temp.c_str()) != 0) e = errno;
        if (e) continue;
        if (std::rename(temp.c_str(), backup.get()) != 0) {
            e = errno;
            ::unlink(temp.c_str());
            break;
        }
        *linked = true;
        return sync_directory(ed, backup.get(), FileCall::Backup) == fio::OK ? 1 : backup_failed(fs, errno);
    }
    if (e == ENOENT) return backup_failed(fs, e);  // the file itself is gone
    // No second name here (another file system, a bind mount, a file
    // system without links, too many links): a copy instead.
    return file_backup_copy(ed, name, target);
}

void file_backup_undo(Editor& ed, const char* name, const char* target) {
    auto backup = backup_name(ed, name);
    struct stat st;
    if (backup && ::stat(target, &st) == 0 && same_file(backup.get(), st)) ::unlink(backup.get());
}

int file_backup_copy(Editor& ed, const char* name, const char* target) {
    auto backup = backup_name(ed, name);
    if (!backup) return 2;
    FileState& fs = ed.files;
    if (int e = fault(fs, FileCall::Backup)) return backup_failed(fs, e);
    int from = ::open(target, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (from < 0 || ::fstat(from, &st) != 0) {
        int e = errno;
        if (from >= 0) ::close(from);
        return backup_failed(fs, e);
    }
    std::string temp;
    int to = -1;
    for (int tries = 0; tries < 100 && to < 0; ++tries) {
        temp = temporary_name(backup.get());
        to = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (to < 0 && errno != EEXIST) break;
    }
    if (to < 0) {
        int e = errno;
        ::close(from);
        return backup_failed(fs, e);
    }
    // The owner and group of the file where the user may give them; the
    // permission bits after them, since a change of owner clears set-user.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(to, st.st_uid, st.st_gid) != 0)
        if (::fchown(to, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // The user's own group instead: its members get no access.
            st.st_mode &= ~static_cast<mode_t>(070);
        }
    bool ok = copy_bytes(from, to) && ::fchmod(to, st.st_mode & 07777) == 0;
    if (ok) {
        int e = fault(fs, FileCall::Sync);
        ok = !e && (!fs.sync || ::fsync(to) == 0);
        if (e) errno = e;
    }
    int e = errno;
    if (::close(to) != 0 && ok) {
        ok = false;
        e = errno;
    }
    ::close(from);
    if (ok && std::rename(temp.c_str(), backup.get()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return backup_failed(fs, e);
    }
    return sync_directory(ed, backup.get(), FileCall::Backup) == fio::OK ? 1 : backup_failed(fs, errno);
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

int file_write_refused(Editor& ed, const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) return 0;  // a new file
    int e = fault(ed.files, FileCall::Access);
    if (!e && ::access(name, W_OK) != 0) e = errno;
    return e == EACCES || e == EPERM || e == EROFS || e == ETXTBSY ? e : 0;
}

}  // namespace qe
