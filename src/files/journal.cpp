/*
 * Journals the changes of each buffer so that they can be applied again after a crash.
 * journal_note turns change announcements into records in the buffer's pending string;
 * write_journal hands those, as one frame, to a writer thread that hashes, writes and syncs them.
 * A journal's header holds a process id and the hash, line count and code of its base text,
 * because records fit only that text and only in order. A visit or a save starts a journal afresh.
 * recover_file reads the file again, compares the bases, replays the frames and goes on with the
 * journal under its own process.
 */
#include "files/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/editor.h"
#include "files/file_names.h"
#include "files/files.h"
#include "display/echo.h"
#include "japanese/kanji.h"
#include "text/line.h"
#include "text/line_store.h"
#include "text/positions.h"
#include "text/text_change.h"

namespace qe {

namespace {

using Clock = std::chrono::steady_clock;
constexpr char MAGIC[] = "QEJ1\n";
constexpr std::size_t MAGIC_LEN = 5;
constexpr std::size_t FRAME_HEAD = 12;  // length u32, hash u64
constexpr std::size_t FRAME_COPY_MOST = 64 * 1024;  // a payload written in one piece with its head

// A 64-bit hash, eight bytes a step.
uint64_t hash_bytes(uint64_t h, const unsigned char* p, std::size_t n) {
    // The multiplier is odd, so multiplying modulo 2^64 is reversible and two different values
    // never become one in this step.
    constexpr uint64_t M = 0x9E3779B97F4A7C15ull;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        // Copied because p need not be aligned. The word has the machine's byte order, so the same
        // text hashes differently on a machine of the other order.
        std::memcpy(&w, p, 8);
        h = (h ^ w) * M;
        h ^= h >> 29;
    }
    // The last 0 to 7 bytes are padded with zeros, and their count goes into the top byte. Without
    // the count "a" and "a" followed by a zero byte would give the same word; with it they differ
    // by 1 and 2.
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w ^ (static_cast<uint64_t>(n) << 56)) * M;
    return h ^ (h >> 32);
}

// --- encoding ---------------------------------------------------------

void put_uint(std::string& out, uint64_t v) {
    // Seven bits a byte, the lowest first, with the high bit set while more follow: 300 becomes
    // 0xAC 0x02, and a value below 128 takes one byte.
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Lowest byte first whatever the machine's order, so that Reader::fixed can put the value together
// the same way.
void put_fixed(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length in front lets the text hold every byte value, zeros and newlines included.
void put_bytes(std::string& out, const unsigned char* p, std::size_t n) {
    put_uint(out, n);
    out.append(reinterpret_cast<const char*>(p), n);
}

// Kept apart from the payload so that the writer thread can send a large payload without first
// copying it behind its head.
void put_frame_head(std::string& out, const std::string& payload) {
    put_fixed(out, payload.size(), 4);
    put_fixed(out, hash_bytes(0, reinterpret_cast<const unsigned char*>(payload.data()), payload.size()), 8);
}

void put_frame(std::string& out, const std::string& payload) {
    put_frame_head(out, payload);
    out += payload;
}

// Reads what put_* wrote; every read fails softly past the end.
class Reader {
public:
    // The bytes are not copied: what bytes() and frame() return points into them, so the string
    // read from has to outlive its use.
    Reader(const unsigned char* p, std::size_t n) : p_(p), end_(p + n) {}
    bool uint(uint64_t& v) {
        v = 0;
        // At most ten bytes are taken (shifts 0 to 63). A tenth byte that still announces another
        // one makes the read fail instead of running on through damaged data.
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_) return false;
            unsigned char b = *p_++;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool fixed(uint64_t& v, int bytes) {
        // Compares what is left instead of moving the pointer first, so no pointer past the end is
        // formed; on failure the position stays where it was.
        if (end_ - p_ < bytes) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(*p_++) << (8 * i);
        return true;
    }
    bool bytes(const unsigned char*& at, std::size_t& n) {
        uint64_t len;
        // The length is held against the remaining bytes while still 64 bits wide, so a huge
        // damaged value is refused before it is narrowed or added to the pointer.
        if (!uint(len) || len > static_cast<uint64_t>(end_ - p_)) return false;
        at = p_;
        n = static_cast<std::size_t>(len);
        p_ += n;
        return true;
    }
    // The payload of the next whole frame; false at a cut or damaged one.
    bool frame(const unsigned char*& at, std::size_t& n) {
        uint64_t len, h;
        // A failure here or at the hash can leave the position behind the frame's head. A caller
        // that wants the end of the good frames has to note offset() after each success, as
        // recover_file does.
        if (!fixed(len, 4) || !fixed(h, 8) || len > static_cast<uint64_t>(end_ - p_)) return false;
        if (hash_bytes(0, p_, static_cast<std::size_t>(len)) != h) return false;
        at = p_;
        n = static_cast<std::size_t>(len);
        p_ += n;
        return true;
    }
    bool done() const { return p_ == end_; }
    std::size_t offset(const unsigned char* from) const { return static_cast<std::size_t>(p_ - from); }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// --- the header -------------------------------------------------------

struct Header {
    // The process that wrote the journal; while it runs, recovery leaves the journal alone.
    long pid = 0;
    JournalBase base;
    std::string file;
};

// A pid set in the journal state takes the place of the real one; 0 means the real one.
long own_pid(const Editor& ed) { return ed.journal.pid ? ed.journal.pid : static_cast<long>(getpid()); }

// The fields and their order are those parse_header reads; a change to one needs the same change
// in the other. The magic stands outside the frame, so a foreign file is refused before a length
// is read from it.
std::string header_bytes(const Editor& ed, const char* file, const JournalBase& base) {
    std::string payload;
    put_uint(payload, static_cast<uint64_t>(own_pid(ed)));
    put_fixed(payload, base.hash, 8);
    put_uint(payload, static_cast<uint64_t>(base.lines));
    put_uint(payload, static_cast<uint64_t>(base.code));
    put_bytes(payload, reinterpret_cast<const unsigned char*>(file), std::strlen(file));
    std::string out(MAGIC, MAGIC_LEN);
    put_frame(out, payload);
    return out;
}

// --- numbering --------------------------------------------------------

// The number of target in b (the header: lines + 1), walking from the
// anchor both ways and in from both ends at once; -1 when it is not there.
long number_of(const Buffer& b, const LineNumbering& n, const Line* target) {
    // Each round moves four walks by one line, so the cost follows the shortest distance to the
    // target: a change near the previous one, or near either end, is found in a few steps even in
    // a very long buffer.
    const Line* h = b.header;
    if (target == h) return n.lines + 1;
    struct Walk {
        const Line* lp;
        long no;
    };
    const Line* anchor = n.anchor ? n.anchor : h;
    Walk top{h->fwd, 1};
    Walk bottom{h->back, n.lines};
    Walk ahead{anchor == h ? h : anchor, anchor == h ? 0 : n.anchor_no};
    Walk behind{anchor == h ? h : anchor->back, n.anchor_no - 1};
    for (;;) {
        // The target is not the header here, so a walk that has stopped on the header cannot match
        // by mistake.
        if (ahead.lp == target) return ahead.no;
        if (behind.lp == target) return behind.no;
        if (top.lp == target) return top.no;
        if (bottom.lp == target) return bottom.no;
        // This walk alone passes every line from the first to the last; back at the header, it
        // proves that the target is not in the buffer and ends the loop.
        if (top.lp == h) return -1;
        top = {top.lp->fwd, top.no + 1};
        if (ahead.lp != h || ahead.no == 0) ahead = {ahead.lp->fwd, ahead.no + 1};
        if (behind.lp != h) behind = {behind.lp->back, behind.no - 1};
        if (bottom.lp != h) bottom = {bottom.lp->back, bottom.no - 1};
    }
}

// The line numbered no (lines + 1: the header), or null.
Line* line_numbered(Buffer& b, LineNumbering& n, long no) {
    Line* h = b.header;
    if (no < 1 || no > n.lines + 1) return nullptr;
    Line* lp = h->fwd;
    long at = 1;
    long best = no - 1;
    if (n.anchor && std::labs(no - n.anchor_no) < best) {
        lp = n.anchor;
        at = n.anchor_no;
        best = std::labs(no - at);
    }
    if (n.lines + 1 - no < best) {
        lp = h;
        at = n.lines + 1;
    }
    for (; at < no; ++at) lp = lp->fwd;
    for (; at > no; --at) lp = lp->back;
    // The header does not become the anchor: its number is lines + 1 and would be wrong after the
    // next line added or removed.
    if (lp != h) {
        n.anchor = lp;
        n.anchor_no = no;
    }
    return lp;
}

// --- files ------------------------------------------------------------

std::string state_dir() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is passed over, since it would name a different place for each working
    // directory.
    if (state && *state == '/') return std::string(state) + "/qe";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/state/qe";
    // Empty when neither variable helps; journal_path_in_state_dir then gives no path and the
    // caller goes without one.
    return {};
}

// Makes dir and the directories above it that are missing, private.
bool make_dirs(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string up = directory_of(dir);
    // The parents come first, and the recursion ends at a directory that exists or one that is its
    // own parent.
    if (up != dir && !make_dirs(up)) return false;
    // EEXIST counts as success because another process may have made the directory since the stat
    // above.
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool read_small_file(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    // One read of at most 4096 bytes; an empty file counts as a failure.
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n <= 0) return false;
    out.assign(buf, static_cast<std::size_t>(n));
    return true;
}

// Makes a directory's entries (a journal's new name) reach the disk.
void sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Whether a process runs with this id: a zombie left unreaped, or a thread
// of another process with the same number, does not count.
bool process_alive(long pid) {
    // Signal 0 sends nothing and only tests. EPERM means that the process exists but belongs to
    // another user. Ids of 0 and below are refused first because kill takes them for process
    // groups.
    if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
    std::string status;
    if (!read_small_file("/proc/" + std::to_string(pid) + "/status", status)) return true;  // no /proc: trust kill
    // Gives the rest of the status text behind the name, not just its line, which is enough for
    // one letter or a number. The newline in front of the name ties the match to the start of a
    // line.
    auto field = [&](const char* name) {
        std::size_t at = status.find(name);
        return at == std::string::npos ? std::string() : status.substr(at + std::strlen(name));
    };
    std::string state = field("\nState:\t");
    if (!state.empty() && (state[0] == 'Z' || state[0] == 'X')) return false;
    // A thread's number has a /proc entry too, but its Tgid is that of its process: for thread
    // 4321 of process 4300 it reads 4300, and 4321 is not taken for a running process.
    return std::atol(field("\nTgid:\t").c_str()) == pid;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A signal before anything was written is no error. A short write goes round again with
        // the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A journal file that this user owns and that is no link, whole or its
// first `most` bytes.
bool read_journal_file(const std::string& path, std::string& data, std::size_t most = std::string::npos) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Tested on the open descriptor, so the file checked is the very one read below.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
    data.clear();
    char buf[65536];
    // The limit is tested between reads of up to 64 KiB, so the result may be longer than `most`;
    // callers may count on the beginning only.
    while (ok && data.size() < most) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return ok;
}

// r must stand at the start of data. On success it stands at the first frame of changes, the place
// from which recover_file counts its offsets.
bool parse_header(Reader& r, const std::string& data, Header& h) {
    if (data.size() < MAGIC_LEN || data.compare(0, MAGIC_LEN, MAGIC) != 0) return false;
    uint64_t skip;
    if (!r.fixed(skip, 4) || !r.fixed(skip, 1)) return false;  // the magic's five bytes
    const unsigned char* at;
    std::size_t n;
    if (!r.frame(at, n)) return false;
    // The fields are read within the payload's own bounds, so a bad length inside it cannot reach
    // into the frames that follow. h is filled only once every field has been read.
    Reader p(at, n);
    uint64_t pid, hash, lines, code;
    const unsigned char* file;
    std::size_t len;
    if (!p.uint(pid) || !p.fixed(hash, 8) || !p.uint(lines) || !p.uint(code) || !p.bytes(file, len)) return false;
    h.pid = static_cast<long>(pid);
    h.base = {hash, static_cast<long>(lines), static_cast<int>(code)};
    h.file.assign(reinterpret_cast<const char*>(file), len);
    return true;
}

// --- the journal of one buffer ----------------------------------------

BufferJournal* journal_of(Editor& ed, const Buffer* bp) {
    // Looks with find, since indexing would make an entry for a buffer that is not journalled.
    // Callers take null to mean just that.
    auto it = ed.journal.buffers.find(bp);
    return it == ed.journal.buffers.end() ? nullptr : &it->second;
}

void close_journal(BufferJournal& j, bool remove) {
    // path is set only for a journal this editor created or took over, so another session's file
    // is not removed here.
    if (remove && !j.path.empty()) unlink(j.path.c_str());
    // Drops this buffer's share only. Jobs still queued hold the file too, and the descriptor is
    // closed with the last of them.
    j.file.reset();
    j.path.clear();
    j.unwritten.clear();
    j.pending.clear();
    j.rewrites.clear();
    j.change_no = -1;
}

// One missing record would put the later ones on the wrong lines, so the waiting records are
// dropped and no more are taken until start_afresh. Frames already written stay on disk and can
// still be recovered.
void stop(Editor& ed, BufferJournal& j, const Buffer& b, const char* why) {
    j.stopped = true;
    j.pending.clear();
    j.rewrites.clear();
    echo_print(ed, "Journal of %s stopped: %s", b.name.c_str(), why);
}

// Creates the journal file, beside the file or in the state directory.
bool open_journal(Editor& ed, BufferJournal& j, const Buffer& b) {
    std::string beside = journal_path_beside(b.file_name);
    std::string paths[2] = {beside, journal_path_in_state_dir(b.file_name)};
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        // Directories are made for the second path only; the first lies beside the file itself.
        if (&path != &paths[0] && !make_dirs(directory_of(path))) break;
        // O_EXCL makes testing for the name and creating it one step, so two sessions cannot both
        // get the same journal. O_APPEND puts each frame behind the last.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            j.stopped = true;
            // Another session's journal (or a planted name) is never replaced.
            echo_print(ed, "Changes of %s not journalled: %s is another session's (recover-file)", b.name.c_str(),
                       path.c_str());
            return false;
        }
        if (fd < 0) continue;  // not writable here: the state directory then
        // The umask may have taken bits from the mode given to open; this sets exactly 0600.
        fchmod(fd, 0600);
        // Its name reaches the disk with the first sync.
        j.file = std::make_shared<JournalFile>(fd, open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        j.path = path;
        // The header is not written yet: it goes out with the first frame, in the writer's order.
        j.unwritten = header_bytes(ed, b.file_name, j.base);
        return true;
    }
    stop(ed, j, b, std::strerror(errno));
    return false;
}

// A rewrite is noted as a line and its number, and its text is fetched only here, so many rewrites
// of one line in a row give one record with the final text. The line must still exist, so this has
// to run before a change that could free it. Each record replaces one line by one.
void record_rewrites(BufferJournal& j) {
    for (auto& [lp, no] : j.rewrites) {
        j.pending.push_back('R');
        put_uint(j.pending, static_cast<uint64_t>(no));
        put_uint(j.pending, 1);
        put_uint(j.pending, 1);
        put_bytes(j.pending, lp->text, static_cast<std::size_t>(lp->used()));
    }
    j.rewrites.clear();
}

// Writes the waiting records as one frame; with sync, the disk gets them soon.
void write_journal(Editor& ed, BufferJournal& j, const Buffer& b) {
    if (j.stopped || !j.based) return;
    // Comes before the test for nothing pending, since noted rewrites alone are also something to
    // write.
    record_rewrites(j);
    if (j.pending.empty()) return;
    if (!j.file && !open_journal(ed, j, b)) return;
    // The writer thread cannot show messages; it leaves its errno in the file, and the next write
    // for this buffer reports it and stops the journal.
    if (int e = j.file->error) return stop(ed, j, b, std::strerror(e));
    std::string head;
    // Holds the file header at the first write and is empty afterwards. The swaps leave both
    // strings empty for the next records.
    head.swap(j.unwritten);
    std::string payload;
    payload.swap(j.pending);
    j.first_pending = {};
    JournalState& js = ed.journal;
    // The thread starts with the first write, so a session without changes has none.
    if (!js.writer) js.writer = std::make_unique<JournalWriter>();
    // The payload goes without its frame head, so that its length and hash are worked out on the
    // writer's thread and typing does not wait for them.
    js.writer->write(j.file, std::move(head), std::move(payload));
}

void write_all_journals(Editor& ed) {
    for (Buffer* bp = ed.buffers; bp; bp = bp->next)
        if (BufferJournal* j = journal_of(ed, bp)) write_journal(ed, *j, *bp);
    ed.journal.keys = 0;
    ed.journal.last_write = Clock::now();
}

bool records_wait(const JournalState& js) {
    for (const auto& [bp, j] : js.buffers)
        if (!j.pending.empty() || !j.rewrites.empty()) return true;
    return false;
}

// A record was added: what waits is written once it is old or large. Within
// one long command (a kill over a million lines) records come a few
// nanoseconds apart, so the age is checked every 256th record only; between
// commands the command loop checks it.
void recorded(Editor& ed, BufferJournal& j, const Buffer& b) {
    ed.journal.changed = true;
    if (j.pending.empty()) return;
    bool old = false;
    // A zero time means that nothing was waiting before this record; write_journal sets it back to
    // zero when it takes the records.
    if (j.first_pending == Clock::time_point{}) {
        j.first_pending = Clock::now();
        j.records_unclocked = 0;
    } else if (++j.records_unclocked >= 256) {
        j.records_unclocked = 0;
        old = Clock::now() - j.first_pending >= journal::FLUSH_AGE;
    }
    // The size is tested at every record, unlike the age, so one long command cannot gather much
    // more than FLUSH_BYTES plus its last record.
    if (old || j.pending.size() >= journal::FLUSH_BYTES) write_journal(ed, j, b);
}

void put_head(std::string& out, char op, long no) {
    out.push_back(op);
    put_uint(out, static_cast<uint64_t>(no));
}

// The texts of `count` lines from lp.
void put_lines(std::string& out, const Line* lp, long count) {
    for (long i = 0; i < count; ++i, lp = lp->fwd) put_bytes(out, lp->text, static_cast<std::size_t>(lp->used()));
}

}  // namespace

// --- the writer -------------------------------------------------------

JournalWriter::JournalWriter() : thread_([this] { run(); }) {}

JournalWriter::~JournalWriter() {
    {
        // Set under the mutex; otherwise the thread could test it, miss the change and then sleep
        // through the notification.
        std::lock_guard<std::mutex> l(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    // run returns only when the queue is empty and the files are synced, so destroying the writer
    // waits for the disk.
    thread_.join();
}

// Runs when the last holder lets go, be it the buffer's journal or the writer. The writer sets
// dir_fd to -1 when it has closed it, so that it is not closed a second time here.
JournalFile::~JournalFile() {
    if (fd >= 0) close(fd);
    if (dir_fd >= 0) close(dir_fd);
}

void JournalWriter::write(std::shared_ptr<JournalFile> file, std::string bytes, std::string payload) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Jobs are written in the order they come, which replay depends on.
        jobs_.push_back({std::move(file), std::move(bytes), std::move(payload)});
    }
    wake_.notify_one();
}

void JournalWriter::wait_written() {
    std::unique_lock<std::mutex> l(mutex_);
    // busy_ stands for jobs already taken from the queue but not yet written. This waits for the
    // writes, not for the sync that follows them.
    written_.wait(l, [this] { return jobs_.empty() && !busy_; });
}

void JournalWriter::run() {
    // These shares keep a file open until it is synced, even when its buffer has closed the
    // journal meanwhile.
    std::vector<std::shared_ptr<JournalFile>> unsynced;  // written to since the last sync
    auto next_sync = Clock::now();
    std::unique_lock<std::mutex> l(mutex_);
    for (;;) {
        auto ready = [this] { return stop_ || !jobs_.empty(); };
        // With nothing to sync the thread sleeps until a job or the stop comes; otherwise it also
        // wakes at next_sync, so the last writes before a pause are synced without another job.
        if (unsynced.empty()) wake_.wait(l, ready);
        else wake_.wait_until(l, next_sync, ready);
        std::vector<Job> jobs;
        // Takes the whole queue at once and then gives up the lock, so the editor can add jobs
        // while the disk is slow.
        jobs.swap(jobs_);
        busy_ = true;
        l.unlock();
        for (Job& job : jobs) {
            bool ok = true;
            if (!job.payload.empty()) {
                put_frame_head(job.bytes, job.payload);
                // A large payload is written from where it is; a small one goes in the same write.
                if (job.payload.size() < FRAME_COPY_MOST) job.bytes += job.payload;
                else ok = write_all(job.file->fd, job.bytes), job.bytes.swap(job.payload);
            }
            // After a large payload's head went out above, the swap has put the payload into
            // bytes, and this writes it. The error must not be 0, which means none, hence EIO
            // where errno is not set.
            if (!ok || !write_all(job.file->fd, job.bytes)) job.file->error = errno ? errno : EIO;
            if (std::find(unsynced.begin(), unsynced.end(), job.file) == unsynced.end()) unsynced.push_back(job.file);
        }
        l.lock();
        busy_ = false;
        written_.notify_all();
        // Worked out after the writes and under the lock, because new jobs may have come in
        // meanwhile; those are written before the thread ends.
        bool last = stop_ && jobs_.empty();
        // At most one round of syncs a second: the first write is synced at once, later ones when
        // the second is over. A stop does not wait for that.
        if (!unsynced.empty() && (last || Clock::now() >= next_sync)) {
            l.unlock();
            for (const auto& f : unsynced) {
                fdatasync(f->fd);
                // The directory needs one sync, for the new name; after that the descriptor is
                // closed and marked as gone.
                if (f->dir_fd >= 0) {
                    fsync(f->dir_fd);
                    close(f->dir_fd);
                    f->dir_fd = -1;
                }
            }
            unsynced.clear();
            next_sync = Clock::now() + std::chrono::seconds(1);
            l.lock();
        }
        if (last && unsynced.empty()) return;
    }
}

// --- the listener -----------------------------------------------------

namespace {

// The hash a base keeps of a buffer's text.
JournalBase journal_base_of(const Buffer* bp) {
    JournalBase base;
    uint64_t h = 0x51654A6F75726E6Cull;
    for (const Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd) {
        // Each line's hash starts the next one's, and each length goes in, so order and line ends
        // count: "ab", "c" and "a", "bc" give different bases.
        h = hash_bytes(h, lp->text, static_cast<std::size_t>(lp->used()));
        ++base.lines;
    }
    base.hash = h;
    base.code = bp->kanji_code;
    return base;
}

// The base of a journal begun at a read or save, taken when the first
// change is announced (or a journal is to be recovered): the text is still
// the one read or saved then.
void know_base(BufferJournal& j, const Buffer& b) {
    if (j.base_known) return;
    // The code was noted when the journal began and is kept, since the buffer's own may have been
    // changed since then.
    int code = j.base.code;
    j.base = journal_base_of(&b);
    j.base.code = code;
    j.numbers = LineNumbering{nullptr, 0, j.base.lines};
    j.base_known = true;
}

}  // namespace

// Takes the announcements of text changes. An Edit, Split, Join or Lines comes after the fact and
// needs a Before ahead of it, which finds the line's number while the old text is still in place;
// Rewrite and Linked stand alone. Records hold line numbers as of their own moment, so each must
// go in when it happens, and n.lines must follow every line added or removed.
void journal_note(Editor& ed, const TextChange& c) {
    JournalState& js = ed.journal;
    BufferJournal* jp = journal_of(ed, c.buffer);
    if (!jp) return;
    BufferJournal& j = *jp;
    Buffer& b = *c.buffer;
    using K = TextChange::Kind;
    if (c.kind == K::Freed || c.kind == K::Cleared) {
        // Killed or emptied (a revert reads the file again): the journal goes.
        close_journal(j, true);
        // The erase ends the life of j, so nothing may use it afterwards. A cleared buffer keeps
        // its entry but records nothing until start_afresh, so the text read into it is not taken
        // for changes.
        if (c.kind == K::Freed) js.buffers.erase(c.buffer);
        else j.based = false;
        return;
    }
    if (!j.based || j.stopped) return;
    if (!j.base_known) {
        // Lines linked in come after a change announced (the split before a
        // file is inserted): the text is no longer the one read when they
        // come first.
        if (c.kind == K::Linked) return stop(ed, j, b, "a change came unannounced");
        know_base(j, b);
    }
    LineNumbering& n = j.numbers;
    switch (c.kind) {
    case K::Before: {
        // The noted rewrites have numbers from before the coming change, which may also remove
        // their lines, so they are recorded first.
        record_rewrites(j);
        long no = number_of(b, n, c.line);
        if (no < 0) return stop(ed, j, b, "lost its place");
        j.change_no = no;
        // The line before the change stays as it is.
        n.anchor = no > 1 ? c.line->back : nullptr;
        n.anchor_no = no - 1;
        return;
    }
    case K::Rewrite: {
        // The same line rewritten again needs no second note, as its text is fetched later. The
        // header has no text to record.
        if (c.line == b.header || (!j.rewrites.empty() && j.rewrites.back().first == c.line)) return;
        long no = number_of(b, n, c.line);
        if (no < 0) return stop(ed, j, b, "lost its place");
        j.rewrites.emplace_back(c.line, no);
        n.anchor = c.line;
        n.anchor_no = no;
        // Set here because a rewrite does not pass through recorded(), and the command loop would
        // otherwise not count it.
        js.changed = true;
        return;
    }
    case K::Linked: {
        // Added first: the new lines are already in the list, and number_of counts its walk from
        // the end by n.lines.
        n.lines += c.added;
        long no = number_of(b, n, c.line);
        if (no < 0) return stop(ed, j, b, "lost its place");
        put_head(j.pending, 'R', no + 1);
        put_uint(j.pending, 0);
        put_uint(j.pending, static_cast<uint64_t>(c.added));
        put_lines(j.pending, c.line->fwd, c.added);
        if (c.line != b.header) {
            n.anchor = c.line;
            n.anchor_no = no;
        }
        return recorded(ed, j, b);
    }
    default:
        break;
    }
    long no = j.change_no;
    if (no < 0) return stop(ed, j, b, "a change came unannounced");
    // One Before serves one change; a second change without its own is then noticed instead of
    // recorded under an old number.
    j.change_no = -1;
    switch (c.kind) {
    case K::Edit:
        put_head(j.pending, 'E', no);
        put_uint(j.pending, static_cast<uint64_t>(c.offset));
        put_uint(j.pending, static_cast<uint64_t>(c.removed));
        put_bytes(j.pending, c.line->text + c.offset, static_cast<std::size_t>(c.added));
        break;
    case K::Split:
        put_head(j.pending, 'S', no);
        put_uint(j.pending, static_cast<uint64_t>(c.offset));
        ++n.lines;
        break;
    case K::Join:
        // The number is enough, since replay has both lines' texts at hand.
        put_head(j.pending, 'J', no);
        --n.lines;
        break;
    case K::Lines:
        // no is the first line replaced, and c.line the first of the new ones already in its
        // place.
        put_head(j.pending, 'R', no);
        put_uint(j.pending, static_cast<uint64_t>(c.removed));
        put_uint(j.pending, static_cast<uint64_t>(c.added));
        // Room for the texts at once: a line's length takes at most five bytes.
        if (c.added_bytes > 0) {
            std::size_t more = static_cast<std::size_t>(c.added_bytes + 5 * c.added);
            j.pending.reserve(j.pending.size() + more);
            prefault(j.pending.data() + j.pending.size(), more);
        }
        put_lines(j.pending, c.line, c.added);
        n.lines += c.added - c.removed;
        break;
    default:
        return;
    }
    recorded(ed, j, b);
}

// --- the life of a journal --------------------------------------------

namespace {

// The journal of bp starts from its text as it is now.
BufferJournal& start_afresh(Editor& ed, Buffer* bp) {
    BufferJournal& j = ed.journal.buffers[bp];
    // The old records belong to a text that is no longer the base. Callers must have the new text
    // safely read or saved by now, since the journal's file goes here.
    close_journal(j, true);
    // The code now; the hash and the lines when the first change comes (see
    // know_base), so that a visit or a save of a large file does not wait
    // for them.
    j.base = JournalBase{};
    j.base.code = bp->kanji_code;
    j.base_known = false;
    j.based = true;
    j.stopped = false;
    j.first_pending = {};
    return j;
}

}  // namespace

void journal_visited(Editor& ed, Buffer* bp) {
    if (!ed.journal.enabled || bp->file_name[0] == '\0') return;
    start_afresh(ed, bp);
    // Looked for after start_afresh has removed this buffer's own journal, so that one is not
    // reported as left over.
    std::string path = journal_find(bp->file_name);
    if (path.empty()) return;
    std::string data;
    Header h;
    if (read_journal_file(path, data, 4096)) {  // the header is all it needs
        Reader whole(reinterpret_cast<const unsigned char*>(data.data()), data.size());
        // A journal whose header cannot be read, or whose process is gone, is reported below as
        // left over. It is not touched here.
        if (parse_header(whole, data, h) && process_alive(h.pid) && h.pid != own_pid(ed)) {
            echo_print(ed, "%s is being edited by process %ld (journal %s)", bp->name.c_str(), h.pid, path.c_str());
            return;
        }
    }
    echo_print(ed, "%s has a journal of unsaved changes: recover-file recovers them", bp->name.c_str());
}

// Call it after the save has succeeded; until then the journal is the only copy of the changes on
// disk. After write_file the buffer has a new name: the old journal is removed by its stored path,
// and the next is named after the new file.
void journal_saved(Editor& ed, Buffer* bp) {
    if (!ed.journal.enabled) return;
    start_afresh(ed, bp);
}

void journal_after_command(Editor& ed) {
    JournalState& js = ed.journal;
    if (js.changed) {
        js.changed = false;
        // keys counts commands that changed something, not key presses, and the time runs from the
        // first of them.
        if (js.keys++ == 0) js.first_unwritten = Clock::now();
    }
    if (js.keys == 0) return;
    if (js.keys >= journal::FLUSH_KEYS || Clock::now() - js.first_unwritten >= journal::FLUSH_AGE)
        write_all_journals(ed);
}

// Returns the milliseconds after which to call again, or 0 when nothing is left to wait for.
int journal_idle(Editor& ed) {
    JournalState& js = ed.journal;
    if (!records_wait(js)) return 0;
    auto due = js.last_write + journal::IDLE_GAP;
    auto now = Clock::now();
    // The cast cuts off fractions: with 0.4 ms left it gives 0, which would mean that nothing
    // waits, so 1 is added.
    if (now < due) return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
    journal_flush(ed);
    return 0;
}

// Hands the records to the writer thread without waiting for it; journal_wait_written does the
// waiting.
void journal_flush(Editor& ed) {
    JournalState& js = ed.journal;
    js.changed = false;
    write_all_journals(ed);
}

void journal_wait_written(Editor& ed) {
    if (ed.journal.writer) ed.journal.writer->wait_written();
}

void journal_remove_all(Editor& ed) {
    // Jobs still queued go into files that no longer have a name, and the reset below waits for
    // them.
    for (auto& [bp, j] : ed.journal.buffers) close_journal(j, true);
    ed.journal.writer.reset();
}

void journal_after_emergency(Editor& ed, const std::vector<std::string>& unsaved) {
    for (Buffer* bp = ed.buffers; bp; bp = bp->next) {
        BufferJournal* j = journal_of(ed, bp);
        if (!j) continue;
        bool kept = false;
        for (const std::string& f : unsaved) kept = kept || f == bp->file_name;
        // A buffer whose text was not saved elsewhere keeps its journal, with the waiting records
        // added; for the others it has served its purpose.
        if (kept) write_journal(ed, *j, *bp);
        else close_journal(*j, true);
    }
    ed.journal.writer.reset();  // waits for the last write and sync
}

std::string journal_path_beside(const char* file) {
    std::string f = file;
    std::string dir = directory_of(f);
    // "/etc/hosts" gives "/etc/.hosts" and the suffix. For a file in the root the directory is
    // left out, or the path would begin with two slashes.
    return (dir == "/" ? "" : dir) + "/." + path_last_component(file) + journal::SUFFIX;
}

std::string journal_path_in_state_dir(const char* file) {
    std::string dir = state_dir();
    if (dir.empty()) return {};
    // The whole path in one name: "/" becomes "%", "%" becomes "%%".
    std::string name;
    // "/tmp/50%" becomes "%tmp%50%%".
    for (const char* p = file; *p; ++p) name += *p == '/' ? "%" : *p == '%' ? "%%" : std::string(1, *p);
    return dir + "/" + name + journal::SUFFIX;
}

std::string journal_find(const char* file) {
    // The same order as in open_journal. lstat also finds a symbolic link under the name, which
    // read_journal_file then refuses to open.
    for (const std::string& path : {journal_path_beside(file), journal_path_in_state_dir(file)}) {
        struct stat st;
        if (!path.empty() && lstat(path.c_str(), &st) == 0) return path;
    }
    return {};
}


// --- recovery ---------------------------------------------------------

namespace {

// What the replay has done so far, for the closing message and for the place of the dot.
struct Applied {
    long changes = 0;
    long last_no = 1;  // where the last change was
    int last_offset = 0;
};

bool apply_edit(Editor& ed, Buffer& b, LineNumbering& n, Reader& r, long no, Applied& a) {
    uint64_t off, removed;
    const unsigned char* bytes;
    std::size_t added;
    if (!r.uint(off) || !r.uint(removed) || !r.bytes(bytes, added)) return false;
    Line* lp = line_numbered(b, n, no);
    // off is tested before used() - off is formed, so the subtraction cannot go below zero. The
    // header is a place, not a line with text.
    if (!lp || lp == b.header || off > static_cast<uint64_t>(lp->used()) || removed > lp->used() - off) return false;
    int o = static_cast<int>(off);
    int rm = static_cast<int>(removed);
    long len = lp->used() - rm + static_cast<long>(added);
    if (len > ed.line_store.line_max) return false;
    Line* fresh = line_alloc(ed, static_cast<int>(len));
    if (!fresh) return false;
    // Three pieces: the text before the change, the new bytes, the text after it. In "hello world"
    // with offset 6, 5 removed and "there" added these are "hello ", "there" and nothing.
    std::memcpy(fresh->text, lp->text, static_cast<std::size_t>(o));
    std::memcpy(fresh->text + o, bytes, added);
    std::memcpy(fresh->text + o + added, lp->text + o + rm, static_cast<std::size_t>(lp->used() - o - rm));
    line_replace(ed, lp, fresh);
    // line_numbered had made the old line the anchor; the new one takes over with the same number.
    n.anchor = fresh;
    a.last_offset = o + static_cast<int>(added);
    return true;
}

bool apply_split(Editor& ed, Buffer& b, LineNumbering& n, Reader& r, long no, Applied& a) {
    uint64_t off;
    if (!r.uint(off)) return false;
    Line* lp = line_numbered(b, n, no);
    if (!lp || lp == b.header || off > static_cast<uint64_t>(lp->used())) return false;
    int o = static_cast<int>(off);
    // Allocated before the old line is cut, so a failure leaves the text as it was.
    Line* fresh = line_alloc(ed, lp->used() - o);
    if (!fresh) return false;
    std::memcpy(fresh->text, lp->text + o, static_cast<std::size_t>(lp->used() - o));
    lp->set_used(static_cast<int>(o));
    line_link_before(fresh, lp->fwd);
    ++n.lines;
    a.last_offset = o;
    return true;
}

bool apply_join(Editor& ed, Buffer& b, LineNumbering& n, long no, Applied& a) {
    Line* lp = line_numbered(b, n, no);
    // The last line has no line after it to join.
    if (!lp || lp == b.header || lp->fwd == b.header) return false;
    Line* next = lp->fwd;
    long len = static_cast<long>(lp->used()) + next->used();
    if (len > ed.line_store.line_max) return false;
    Line* fresh = line_alloc(ed, static_cast<int>(len));
    if (!fresh) return false;
    std::memcpy(fresh->text, lp->text, static_cast<std::size_t>(lp->used()));
    std::memcpy(fresh->text + lp->used(), next->text, static_cast<std::size_t>(next->used()));
    // The dot goes where the two lines met; read now, before lp is replaced.
    a.last_offset = lp->used();
    line_unlink(next);
    line_replace(ed, lp, fresh);
    line_release(ed, next);
    n.anchor = fresh;
    --n.lines;
    return true;
}

bool apply_lines(Editor& ed, Buffer& b, LineNumbering& n, Reader& r, long no, Applied& a) {
    uint64_t removed, added;
    if (!r.uint(removed) || !r.uint(added)) return false;
    // no may be lines + 1, which appends. With 10 lines and no at 8 at most 3 can be removed.
    // These tests also make sure that line_numbered below finds a place.
    if (no < 1 || no > n.lines + 1 || removed > static_cast<uint64_t>(n.lines - no + 1)) return false;
    std::vector<Line*> fresh;
    bool ok = true;
    // New lines are made and checked before the text is touched, so a bad record can be refused
    // whole. A count larger than what the record holds ends at the first text that cannot be read.
    for (uint64_t i = 0; i < added && ok; ++i) {
        const unsigned char* text;
        std::size_t len;
        Line* lp = nullptr;
        ok = r.bytes(text, len) && static_cast<long>(len) <= ed.line_store.line_max && (lp = line_alloc(ed, static_cast<int>(len)));
        if (!ok) break;
        std::memcpy(lp->text, text, len);
        fresh.push_back(lp);
    }
    if (!ok) {
        for (Line* lp : fresh) line_release(ed, lp);
        return false;
    }
    Line* lp = line_numbered(b, n, no);
    // Taken before the removal, because the anchor line_numbered has just set may be one of the
    // lines released.
    Line* prev = lp->back;
    for (uint64_t i = 0; i < removed; ++i) {
        Line* next = lp->fwd;
        line_unlink(lp);
        line_release(ed, lp);
        lp = next;
    }
    // lp is now the line after the removed ones, or the header, so the new lines go in there in
    // their order.
    for (Line* f : fresh) line_link_before(f, lp);
    n.lines += static_cast<long>(added) - static_cast<long>(removed);
    n.anchor = prev == b.header ? nullptr : prev;
    n.anchor_no = no - 1;
    a.last_offset = 0;
    return true;
}

// Applies the records of one frame; false at one that does not fit the text.
bool apply_frame(Editor& ed, Buffer& b, LineNumbering& n, const unsigned char* p, std::size_t len, Applied& a) {
    Reader r(p, len);
    while (!r.done()) {
        uint64_t op, no;
        // The number is tested as unsigned before it becomes a long. 0 passes here and is refused
        // by the function applying the record.
        if (!r.fixed(op, 1) || !r.uint(no) || no > static_cast<uint64_t>(n.lines) + 1) return false;
        long l = static_cast<long>(no);
        bool ok = false;
        switch (op) {
        case 'E': ok = apply_edit(ed, b, n, r, l, a); break;
        case 'S': ok = apply_split(ed, b, n, r, l, a); break;
        case 'J': ok = apply_join(ed, b, n, l, a); break;
        case 'R': ok = apply_lines(ed, b, n, r, l, a); break;
        // An unknown record has no known length, so nothing after it could be read either.
        default: break;
        }
        if (!ok) return false;
        a.last_no = l;
        ++a.changes;
    }
    return true;
}

void place_windows(Editor& ed, Buffer& b, LineNumbering& n, const Applied& a) {
    Line* lp = line_numbered(b, n, std::min(a.last_no, n.lines + 1));
    if (!lp) lp = b.header;
    // The offset is held to the line's length, since the line found need not be the one the last
    // record left its offset in.
    int off = lp == b.header ? 0 : std::min<int>(a.last_offset, lp->used());
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer != &b) continue;
        wp->top_line = wp->dot_line = lp;
        wp->dot_offset = static_cast<int>(off);
        wp->flags |= wflag::REFRAME | wflag::FULL | wflag::MODE;
    }
}

// Puts this editor's journal in place of the one recovered: the same
// changes, under this process.
bool adopt(Editor& ed, BufferJournal& j, const Buffer& b, const std::string& path, const std::string& frames) {
    // Beside the journal, because a rename does not work across file systems.
    std::string tmp = path + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    // Written and synced before the rename, so the journal's name stands for the old journal or
    // the complete new one, never a part.
    if (!write_all(fd, header_bytes(ed, b.file_name, j.base) + frames) || fdatasync(fd) != 0 ||
        rename(tmp.c_str(), path.c_str()) != 0) {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    sync_directory(directory_of(path));
    // Later frames are appended through the same descriptor. There is no directory left to sync,
    // hence -1.
    j.file = std::make_shared<JournalFile>(fd, -1);
    j.path = path;
    return true;
}

}  // namespace

// Checks the journal, reads the file again, compares the bases, replays the frames and takes the
// journal over. Up to the replay a refusal leaves the journal as it is on disk, and its contents
// are in memory before the buffer is read again.
int recover_file(Editor& ed, int, int) {
    Buffer* bp = ed.cb();
    if (bp->file_name[0] == '\0') {
        echo_print(ed, "No file name");
        return FALSE;
    }
    std::string file = bp->file_name;
    std::string path = journal_find(file.c_str());
    std::string data;
    Header h;
    if (path.empty()) {
        echo_print(ed, "No journal of %s", file.c_str());
        return FALSE;
    }
    bool read = read_journal_file(path, data);
    Reader r(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // The name must be the very one the buffer has, since the records belong to that file's text.
    if (!read || !parse_header(r, data, h) || h.file != file) {
        echo_print(ed, "Journal %s cannot be read; kept", path.c_str());
        return FALSE;
    }
    if (h.pid == own_pid(ed)) {
        echo_print(ed, "The journal of %s is this editor's own", file.c_str());
        return FALSE;
    }
    if (process_alive(h.pid)) {
        echo_print(ed, "Journal %s is in use by process %ld", path.c_str(), h.pid);
        return FALSE;
    }
    // The file again, in the code the journal's changes were made in.
    int expected = ed.kanji.expected_code;
    int8_t code = bp->kanji_code;
    bool code_default = bp->kanji_code_default;
    // The file must be decoded as it was then: in another code the same bytes would give other
    // lines and another hash. The editor's own setting returns right after the read, before a
    // return can skip it.
    ed.kanji.expected_code = h.base.code;
    bp->kanji_code = static_cast<int8_t>(h.base.code);
    bp->kanji_code_default = false;
    int s = read_file(ed, file.c_str());
    ed.kanji.expected_code = expected;
    if (bp->changed()) {  // the buffer's own changes were kept
        bp->kanji_code = code;
        bp->kanji_code_default = code_default;
        return FALSE;
    }
    BufferJournal* j = journal_of(ed, bp);
    // Hashes the text just read while no record has touched it yet.
    if (j) know_base(*j, *bp);
    // Numbers and offsets mean something only in the exact text they were made for; in another one
    // they would change the wrong places.
    if (s != TRUE || !j || !(j->base == h.base)) {
        echo_print(ed, "Journal of %s does not fit the file, changed since; kept in %s", bp->name.c_str(),
                   path.c_str());
        return FALSE;
    }
    std::size_t first = r.offset(reinterpret_cast<const unsigned char*>(data.data()));
    // Follows the last frame applied in full; the bytes from first to end are what the new journal
    // takes over.
    std::size_t end = first;
    LineNumbering n{nullptr, 0, j->base.lines};
    Applied a;
    // Every window on the buffer to the header while lines come and go,
    // then to the last change.
    positions_reset(ed, bp, bp->header);
    bool damaged = false;
    const unsigned char* p;
    std::size_t len;
    // Ends at the first cut frame or wrong hash, as a crash in the middle of a write leaves
    // behind; that alone does not count as damage. A whole frame that does not fit the text does.
    while (r.frame(p, len)) {
        if (!apply_frame(ed, *bp, n, p, len, a)) {
            damaged = true;
            break;
        }
        end = r.offset(reinterpret_cast<const unsigned char*>(data.data()));
    }
    place_windows(ed, *bp, n, a);
    undo_forget(ed, bp);
    // Nothing was changed, so the text is the file's own and the journal has nothing to keep.
    if (a.changes == 0 && !damaged) {
        unlink(path.c_str());
        echo_print(ed, "No changes to recover in %s; journal removed", path.c_str());
        return TRUE;
    }
    // The recovered text is not in the file yet; without the flag buffer_save would find nothing
    // to save.
    bp->flags |= bflag::CHANGED;
    mark_mode_lines(ed, bp);
    // The journal goes on from the replayed text, so its next records need the line count and
    // anchor reached here.
    j->numbers = n;
    if (!adopt(ed, *j, *bp, path, data.substr(first, end - first)))
        echo_print(ed, "Recovered %ld changes; the journal %s is kept as it was", a.changes, path.c_str());
    else if (damaged)
        echo_print(ed, "Recovered %ld changes of %s; the journal is damaged after them", a.changes, bp->name.c_str());
    else
        echo_print(ed, "Recovered %ld changes of %s; save to keep them", a.changes, bp->name.c_str());
    return TRUE;
}

}  // namespace qe
