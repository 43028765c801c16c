// The journal: the changes of every buffer that visits a file, written to
// a file beside it as the user works, so that a crash, a kill or a power
// cut loses at most the last few seconds of work.
//
// A journal holds the text the buffer started from (a fingerprint of the
// file as read or saved) and then the changes, as the line primitives
// report them, in frames that each end at a moment the text was whole:
//
//     "QEJ1\n"  [len u32][hash u64][header]  [len u32][hash u64][records] ...
//
// A frame whose length or hash does not hold (a write cut short) ends the
// journal there. Records number lines from 1 and count bytes in the
// internal code:
//
//     'E' line offset removed added bytes   bytes of one line replaced
//     'S' line offset                       a line broken in two
//     'J' line                              a line joined with the next
//     'R' line removed added {len bytes}... whole lines replaced
//
// Records are written when the editor waits for a key, after every 300
// keystrokes that changed text, and when 30 seconds or a megabyte of them
// are waiting; a thread syncs the file to the disk within a second of each
// write, so the command loop never waits for the disk.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qe {

struct Buffer;
struct Editor;
struct Line;
struct TextChange;

namespace journal {
inline constexpr int FLUSH_KEYS = 300;
inline constexpr std::chrono::seconds FLUSH_AGE{30};
inline constexpr std::size_t FLUSH_BYTES = 1u << 20;
inline constexpr std::chrono::milliseconds IDLE_GAP{50};
inline constexpr const char* SUFFIX = ".qe-journal";
}  // namespace journal

// What the journal's changes apply to: the buffer's text as read or saved.
struct JournalBase {
    uint64_t hash = 0;
    long lines = 0;
    int code = 0;  // the kanji code the file is read in
    bool operator==(const JournalBase&) const = default;
};

// Line numbers kept from a known place (the anchor), so that the number
// of a line near the last change costs a step or two. Number 0 is the
// header seen from the front; lines + 1 is the header as the end.
struct LineNumbering {
    Line* anchor = nullptr;  // null: the header, number 0
    long anchor_no = 0;
    long lines = 0;
};

// An open journal file, shared with the writer until its last write:
// closed when both are done with it.
struct JournalFile {
    int fd;
    int dir_fd;  // its directory, until the sync after its creation (the writer's)
    std::atomic<int> error{0};  // the errno of a failed write
    JournalFile(int f, int dir) : fd(f), dir_fd(dir) {}
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
};

struct BufferJournal {
    bool based = false;    // the base is known: changes are journalled
    bool stopped = false;  // not journalled until the next read or save
    JournalBase base;
    bool base_known = false;  // its hash and lines are taken at the first change
    std::string path;      // the journal file, once this editor made it
    std::shared_ptr<JournalFile> file;  // open while this editor has made one
    std::string unwritten; // the file's header, until the first frame goes with it
    std::string pending;   // records not yet written
    std::chrono::steady_clock::time_point first_pending;
    unsigned records_unclocked = 0;  // records since the clock was last read
    LineNumbering numbers;
    long change_no = -1;   // the line announced for the change under way
    std::vector<std::pair<Line*, long>> rewrites;  // lines changed in place, not yet recorded
};

// Writes journal frames and syncs the files to the disk away from the
// command loop, which never waits for the disk: a write comes at once, a
// sync at most once a second. Frames of one file are written in order.
class JournalWriter {
public:
    JournalWriter();
    ~JournalWriter();  // writes and syncs what is queued first
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;
    // Queues bytes for the file and then, when one is given, a payload as
    // one frame, whose head (its length and hash) is made here, away from
    // the command loop; a failure is left in the file's error.
    void write(std::shared_ptr<JournalFile> file, std::string bytes, std::string payload = {});
    void wait_written();  // until every queued write is done

private:
    struct Job {
        std::shared_ptr<JournalFile> file;
        std::string bytes;
        std::string payload;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::vector<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
    void run();
};

struct JournalState {
    bool enabled = true;
    long pid = 0;            // the process named in journals made here (0: this one)
    std::map<const Buffer*, BufferJournal> buffers;
    int keys = 0;            // keystrokes that changed text since the last write
    std::chrono::steady_clock::time_point last_write;
    std::chrono::steady_clock::time_point first_unwritten;  // of the keystrokes counted in keys
    bool changed = false;    // the command under way changed a journalled buffer
    std::unique_ptr<JournalWriter> writer;
};

// The listener of the line primitives (Editor::text_changes).
void journal_note(Editor& ed, const TextChange& change);

// bp was read from its file (visited or reverted): its journal starts
// afresh from this text; a journal left by another editor is pointed out.
void journal_visited(Editor& ed, Buffer* bp);
// bp was written to its file (perhaps under a new name): its journal goes
// and starts afresh.
void journal_saved(Editor& ed, Buffer* bp);
// After each command: writes the journals after every 300 changing keystrokes.
void journal_after_command(Editor& ed);
// The editor is about to wait for a key: the waiting records are written,
// at most every IDLE_GAP; the milliseconds until the next write is due
// when some were held back (0 when none wait).
int journal_idle(Editor& ed);
// Writes every journal's waiting records now.
void journal_flush(Editor& ed);
// Until what journal_flush queued is in the files (for tests and programs
// that read them).
void journal_wait_written(Editor& ed);
// The editor ends normally: every journal goes.
void journal_remove_all(Editor& ed);
// After an emergency save: the journals go, except those of the files
// whose text could not be saved, which are written out and kept.
void journal_after_emergency(Editor& ed, const std::vector<std::string>& unsaved);

// Where the journal of a file is: beside it, or in the state directory
// ($XDG_STATE_HOME/qe, else ~/.local/state/qe) when its directory cannot
// be written. Empty when there is none.
std::string journal_path_beside(const char* file);
std::string journal_path_in_state_dir(const char* file);
std::string journal_find(const char* file);


int recover_file(Editor& ed, int flags, int count);

}  // namespace qe
