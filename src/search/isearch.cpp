// Incremental search: the pattern grows as keys are typed and the dot
// follows the nearest match; DEL walks back through a ring of what each key
// did, so the dot and the pattern return to what they were.
#include <cstring>
#include <optional>
#include <string>

#include "codecs/chars.h"
#include "commands/motion.h"
#include "core/commands.h"
#include "core/editor.h"
#include "display/echo.h"
#include "search/search.h"
#include "text/line.h"

namespace qe {

namespace {

constexpr int HISTORY_SIZE = 128;
constexpr int PATTERN_MAX = SEARCH_PATTERN_SIZE - 1;

// What a history record undoes. A positive code is a character (its last
// byte) that was added and found.
enum Code : int {
    EMPTY = -3,
    START = 0,
    SWITCHED_FORWARD = -1,
    SWITCHED_BACKWARD = -2,
    FAILED_CHAR = -4,
    STEP = -5,
};

struct Record {
    int code = EMPTY;
    Line* line = nullptr;  // the dot before the action
    int offset = 0;
};

enum class Next { Continue, Done, Quit, TooLong };

class Isearch {
public:
    Isearch(Editor& ed, int direction) : ed_(ed), direction_(direction) {
        std::memcpy(saved_, ed.search.pattern, sizeof saved_);
        start_ = {ed.cw()->dot_line, ed.cw()->dot_offset};
        push_here(START);
        prompt();
    }

    int run() {
        for (;;) {
            display_update(ed_);
            KeyCode k = read_key(ed_);
            switch (act(k)) {
            case Next::Continue: prompt(); break;
            case Next::Done: return TRUE;
            case Next::Quit: return ABORT;
            case Next::TooLong: return FALSE;
            }
        }
    }

private:
    Editor& ed_;
    int direction_;
    bool success_ = true;
    int length_ = -1;  // bytes typed in this search; -1 before the first
    bool pending_ = false;  // the first byte of a 2-byte character waits for its second
    char saved_[SEARCH_PATTERN_SIZE];
    TextPos start_;
    Record ring_[HISTORY_SIZE];
    int top_ = 0;
    std::optional<EchoAsking> asking_;  // the prompt, drawn again after a resize

    char* pattern() { return ed_.search.pattern; }
    Window* window() { return ed_.cw(); }

    Next act(KeyCode k) {
        switch (k) {
        case KEY_ESC:
            ed_.search.last_direction = direction_;
            mark_start();
            return Next::Done;
        case 7:
            return quit();
        case KEY_DEL:
        case 8:
            delete_step();
            return Next::Continue;
        case 0x13:
        case 0x1D:
            step(FORWARD);
            return Next::Continue;
        case 0x12:
            step(BACKWARD);
            return Next::Continue;
        case 0x11:
        case 0x1C:
            return add(read_key(ed_) & 0xFF);
        case '\r':
            return add('\n');
        case '\t':
        case '\n':
            return add(k);
        case KEY_PASTE:
            // Pasted text goes into the pattern as into any reply: its first line.
            for (char c : ed_.keyboard.paste) {
                if (c == '\n') break;
                if (Next n = add(static_cast<unsigned char>(c)); n != Next::Continue) return n;
            }
            return Next::Continue;
        default:
            break;
        }
        // A control character, or a key that is more than a byte (a function
        // key), ends the search and is run as the next command.
        if (chars::is_control(k & 0xFF) || is_function_key(k)) {
            unread_key(ed_, k);
            mark_start();
            window()->flags |= wflag::MOVED;
            return Next::Done;
        }
        return add(k & 0xFF);
    }

    void mark_start() {
        Window* wp = window();
        wp->mark_line = start_.line;
        wp->mark_offset = static_cast<int>(start_.offset);
        echo_print(ed_, "Mark set");
    }

    Next quit() {
        if (success_) {
            move_dot(window(), start_.line, start_.offset);
            ed_.search.last_direction = direction_;
            keyboard_quit(ed_, arg::QUIET, 0);
            std::memcpy(pattern(), saved_, sizeof saved_);
            return Next::Quit;
        }
        // Back to the last place where the pattern was found.
        while (ring_[top_].code == FAILED_CHAR) undo();
        success_ = true;
        return Next::Continue;
    }

    void delete_step() {
        if (pending_) {
            // A lone first byte has no record of its own.
            pending_ = false;
            pattern()[--length_] = '\0';
            return;
        }
        undo();
        if (ring_[top_].code != FAILED_CHAR) success_ = true;
    }

    // The history ring. The next record's place is stored before a search
    // moves the dot, and its code after.
    void store_dot() {
        ring_[(top_ + 1) % HISTORY_SIZE] = {EMPTY, window()->dot_line, window()->dot_offset};
    }
    void push(int code) {
        top_ = (top_ + 1) % HISTORY_SIZE;
        ring_[top_].code = code;
    }
    void push_here(int code) {
        store_dot();
        push(code);
    }
    void pop() {
        Record& r = ring_[top_];
        if (r.code != EMPTY) {
            move_dot(window(), r.line, r.offset);
            r = Record{};
        }
        top_ = (top_ + HISTORY_SIZE - 1) % HISTORY_SIZE;
    }

    void undo() {
        int code = ring_[top_].code;
        if (code == STEP) {
            pop();
        } else if (code == FAILED_CHAR || code > 0) {
            drop_last_char();
            pop();
        } else if (code == START || code == EMPTY) {
            length_ = -1;
            pop();
        } else {
            direction_ = code == SWITCHED_BACKWARD ? FORWARD : BACKWARD;
            pop();
            undo();
        }
    }

    void drop_last_char() {
        if (length_ <= 0) return;
        int n = length_ >= 2 && chars::is_kanji(pattern()[length_ - 1]) ? 2 : 1;
        length_ -= n;
        pattern()[length_] = '\0';
    }

    // C-s and C-r: the next match in that direction, turning round first
    // when the search went the other way.
    void step(int direction) {
        if (direction_ != direction) {
            direction_ = direction;
            push_here(direction == FORWARD ? SWITCHED_FORWARD : SWITCHED_BACKWARD);
            success_ = true;
        } else if (!success_) {
            return;  // no wrapping round
        }
        store_dot();
        length_ = static_cast<int>(std::strlen(pattern()));
        bool forward = direction == FORWARD;
        // At the end of the buffer there is no next match: the current one
        // must not be found again in its place.
        bool moved = (forward ? forward_char : backward_char)(ed_, arg::QUIET, 1) == TRUE;
        if (moved && is_find(direction)) {
            push(STEP);
            return;
        }
        if (moved) (forward ? backward_char : forward_char)(ed_, arg::QUIET, 1);
        term_bell(ed_.term);
        success_ = false;
    }

    Next add(int c) {
        if (length_ == -1) length_ = 0;
        if (length_ == 0) success_ = true;
        if (length_ >= PATTERN_MAX) {
            echo_print(ed_, "Pattern too long");
            return Next::TooLong;
        }
        if (c == 0) {
            term_bell(ed_.term);  // the pattern is a C string: it cannot hold a NUL
            return Next::Continue;
        }
        pattern()[length_++] = static_cast<char>(c);
        pattern()[length_] = '\0';
        if (pending_) {
            pending_ = false;
        } else if (chars::is_kanji(c)) {
            pending_ = true;
            return Next::Continue;
        }
        store_dot();
        if (!success_) {
            push(FAILED_CHAR);
        } else if (is_find(direction_)) {
            push(c);
        } else {
            success_ = false;
            term_bell(ed_.term);
            push(FAILED_CHAR);
        }
        return Next::Continue;
    }

    // The pattern again from the current match, which may stay where it
    // is: back over the match and search forward, or the mirror image.
    bool is_find(int direction) {
        int chars = 0;
        for (const char* p = pattern(); *p; ++p, ++chars)
            if (chars::is_kanji(*p) && p[1]) ++p;
        if (chars == 0) return false;
        Window* wp = window();
        TextPos here{wp->dot_line, wp->dot_offset};
        bool forward = direction == FORWARD;
        for (int i = 0; i < chars; ++i) (forward ? backward_char : forward_char)(ed_, arg::QUIET, 1);
        if (forward ? search_forward_match(ed_) : search_backward_match(ed_)) return true;
        move_dot(wp, here.line, here.offset);
        return false;
    }

    void prompt() {
        const char* word = direction_ == FORWARD ? (success_ ? "I-search" : "Failing I-search")
                                                 : (success_ ? "I-search backward" : "Failing I-search backward");
        if (length_ == -1) echo_print(ed_, "%s: ", word);
        else echo_print(ed_, "%s: %s", word, pattern());
        asking_.reset();
        asking_.emplace(ed_, std::string(word) + ": ", length_ == -1 ? nullptr : pattern());
    }
};

int isearch(Editor& ed, int direction) {
    if (ed.macro.defining) {
        echo_print(ed, "Can't isearch in macro");
        return FALSE;
    }
    Isearch search(ed, direction);
    return search.run();
}

}  // namespace

int isearch_forward(Editor& ed, int, int) { return isearch(ed, FORWARD); }
int isearch_backward(Editor& ed, int, int) { return isearch(ed, BACKWARD); }

}  // namespace qe
