// The undo history of a buffer.
//
// The line primitives report each change before they make it; the history
// keeps, per change, which lines of the buffer now stand where which old
// lines stood:
//
//     lines [first, first + count) now  <-  the texts in `old` before
//
// Lines are numbered from 1; the header line is number (lines + 1). A step
// gathers the changes of one command (a run of typing may share one). Undoing
// a step puts the old lines back, newest change first, and records the lines
// it replaced as a step of its own, so an undo can be undone in turn.
//
// Line numbers come from an anchor, a line whose number is known, kept at
// the place of the last change: finding the number of a line costs the walk
// from the nearest of the anchor, the first line and (once the line count is
// known) the last line, so an edit near the previous one costs O(1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qe {

struct Buffer;
struct Line;
struct TextState;

namespace history {
inline constexpr int KEEP_STEPS = 1000;           // never dropped for size
inline constexpr std::size_t BYTE_BOUND = 16u << 20;  // older steps beyond KEEP_STEPS go past this
inline constexpr int TYPING_GROUP = 20;           // typed characters in one step at most
}  // namespace history

// Bytes that grow by realloc, so that a large run grows in place instead
// of being copied (and held twice) at each doubling.
class ByteRun {
public:
    ByteRun() = default;
    ByteRun(ByteRun&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) { o.p_ = nullptr, o.n_ = o.cap_ = 0; }
    ByteRun& operator=(ByteRun&& o) noexcept;
    ByteRun(const ByteRun&) = delete;
    ByteRun& operator=(const ByteRun&) = delete;
    ~ByteRun();
    void append(const unsigned char* bytes, std::size_t n);  // throws std::bad_alloc
    void reserve(std::size_t more);                          // room for `more` bytes; throws std::bad_alloc
    const unsigned char* data() const { return p_; }
    std::size_t size() const { return n_; }
    // Gives the whole pages of bytes [from, to) back to the system; they
    // read as zeros afterwards (for bytes that are done with).
    void drop_pages(std::size_t from, std::size_t to);

private:
    unsigned char* p_ = nullptr;
    std::size_t n_ = 0, cap_ = 0;
};

// The texts of a run of lines, kept as their bytes end to end and their
// lengths: lines added in front are kept in a second run, in the order they
// came, so that adding at either end costs only the line.
class UndoTexts {
public:
    std::size_t size() const { return front_len_.size() + back_len_.size(); }
    void push_back(const unsigned char* text, std::size_t n);
    void push_front(const unsigned char* text, std::size_t n);
    // Room for `lines` more lines of `bytes` in all at the end, made at once.
    void reserve_back(std::size_t bytes, std::size_t lines);
    // Calls f(text, n) for every line, first to last.
    template <typename F>
    void each(F f) const {
        std::size_t at = front_.size();
        for (std::size_t i = front_len_.size(); i-- > 0;) {
            at -= front_len_[i];
            f(front_.data() + at, static_cast<std::size_t>(front_len_[i]));
        }
        at = 0;
        for (uint32_t n : back_len_) {
            f(back_.data() + at, static_cast<std::size_t>(n));
            at += n;
        }
    }
    // The same, for texts about to be freed: the pages already read go back
    // to the system on the way, so that a large run is not held whole
    // beside what is being made from it.
    template <typename F>
    void each_dropping(F f) {
        constexpr std::size_t STEP = 1 << 20;
        std::size_t at = front_.size();
        std::size_t kept = at;  // bytes from here on are given back
        for (std::size_t i = front_len_.size(); i-- > 0;) {
            at -= front_len_[i];
            f(front_.data() + at, static_cast<std::size_t>(front_len_[i]));
            if (kept - at >= STEP) front_.drop_pages(at, kept), kept = at;
        }
        at = 0;
        kept = 0;  // bytes before this are given back
        for (uint32_t n : back_len_) {
            f(back_.data() + at, static_cast<std::size_t>(n));
            at += n;
            if (at - kept >= STEP) back_.drop_pages(kept, at), kept = at;
        }
    }

private:
    ByteRun front_, back_;
    std::vector<uint32_t> front_len_, back_len_;
};

// Where a change keeps its old texts. Undoing a change lends them to the
// buffer (they are freed once the lines are made from them) and the undo
// of that undo gives the same texts back, so the history holds about one
// copy of what a change replaced, however often it is undone and redone.
struct UndoSlot {
    std::shared_ptr<UndoTexts> texts = std::make_shared<UndoTexts>();  // null while lent
};

struct UndoChange {
    long first = 0;
    long count = 0;
    std::shared_ptr<UndoSlot> slot = std::make_shared<UndoSlot>();
    std::weak_ptr<UndoSlot> lender;  // the change this one undid: its texts come back from this one's undo

    UndoTexts& old() { return *slot->texts; }
};

struct UndoStep {
    long seq = 0;
    long from_state = 0;  // the text the step started from: undoing it gives that back
    long dot_line = 0;  // where the dot goes once the step is undone
    int dot_offset = 0;
    int typed = 0;       // typed characters grouped in this step
    int last_typed = 0;  // the last of them
    std::size_t bytes = 0;
    std::vector<UndoChange> changes;
};

// The length and two 64-bit hashes of a buffer's text (undo_history.cpp
// takes them).
struct TextFingerprint {
    std::size_t length = 0;
    std::uint64_t hash[2] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full};
    bool operator==(const TextFingerprint& o) const {
        return length == o.length && hash[0] == o.hash[0] && hash[1] == o.hash[1];
    }
};

struct UndoLog {
    std::deque<UndoStep> steps;  // oldest first, seq rising by one
    long next_seq = 1;
    long open_serial = -1;  // the command whose step takes new changes
    // Each text the history can give back has a number: a new step makes
    // a new text, and undoing a step gives back the text it started from.
    // The buffer is unchanged exactly when its text is the clean one, the
    // text last read or saved (-1: none the history can give back).
    long state = 0;
    long next_state = 1;
    long clean_state = 0;
    bool clean_seen = false;  // the clean text was noted before the changed bit was set
    // A fingerprint of the clean text, taken when the first change after a
    // read or save begins: an undo that gives that text back by another
    // way, or a command that leaves it as it was, clears the changed bit.
    std::optional<TextFingerprint> clean;
    long edits = 0;  // changes recorded, to tell whether a command made any
    long undo_from = 0;     // in a run of undos: the newest step not yet undone
    std::size_t bytes = 0;
    bool suspended = false;  // a file being read into the buffer it visits
    long dropped_serial = -1;  // the history was dropped during this command

    Line* anchor = nullptr;
    long anchor_no = 0;
    long lines = -1;      // lines of the buffer, when known
    long pending_no = 0;  // number of the line a primitive is changing
    bool pending = false;
};

// Editor-wide: the command counter that separates steps, and where the dot
// stood when the command began.
struct UndoState {
    long serial = 0;
    Buffer* start_buffer = nullptr;
    Line* start_line = nullptr;
    int start_offset = 0;
    // The current buffer when the command began, and its history then.
    Buffer* command_buffer = nullptr;
    bool was_changed = false;
    long seq_at_start = 0;
    long edits_at_start = 0;
    std::size_t bound = history::BYTE_BOUND;
    // A step that would grow past this many bytes counts as out of memory.
    std::size_t step_limit = static_cast<std::size_t>(-1);
};

// Called by the command loop before each command, and after it (`undid`:
// the command was an undo): a command that leaves the text the one last
// read or saved, by whatever way, leaves the changed bit clear.
void undo_command_start(TextState& ts);
void undo_command_end(TextState& ts, bool undid);

// Reports from the line primitives, about the current buffer. Each change is
// announced before it is made (lp's text changes; lp is split; lp and its
// successor are joined) and confirmed once made, with the line that now has
// lp's number and the change in the number of lines.
void undo_before_change(TextState& ts, Line* lp);
void undo_before_join(TextState& ts, Line* lp);
// lp and the `following` lines after it, `bytes` in all, are about to
// change in one change.
void undo_before_lines(TextState& ts, Line* lp, long following, std::size_t bytes);
void undo_after(TextState& ts, Line* now, int line_delta);
// The buffer's changed bit is being set: its text up to now is the one last
// read or saved.
void undo_note_clean(TextState& ts);
// `count` lines were linked in after lp (lp itself was announced).
void undo_lines_linked(TextState& ts, Line* lp, long count);

// Self-insertion: whether typed character c (n times) continues the step
// of the typing before it (after_typing: the command before was typing);
// called before the character is inserted, and undo_typed after. Typing
// with a count makes a step of its own.
void undo_typing(TextState& ts, int c, int n, bool second_byte, bool after_typing);
void undo_typed(TextState& ts, int c, int n, bool second_byte);

// Empties the history (the text was replaced without the primitives).
void undo_forget(TextState& ts, Buffer* bp);
// No text the history holds or gives back is the one last read or saved
// any more (what the file would hold changed without the text changing).
void undo_forget_clean(UndoLog& u);

// Undoes n steps of the current buffer's history; after_undo: the command
// before was an undo too, and this one goes on further back.
int undo_steps(TextState& ts, int n, bool after_undo = false);

}  // namespace qe
