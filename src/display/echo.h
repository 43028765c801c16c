// The echo line: messages, and the drawing of questions and the replies
// typed to them on the last row. Reading the replies is the core's
// (core/reply.h).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include "terminal/keys.h"

namespace qe {

struct ScreenState;

// Replies given in advance, as the start-up file gives them: while a feed
// is set, prompts take its replies in order instead of reading keys, and
// a key read takes the keys a reply names ("C-x C-b"). A command that asks
// for more than there is gets C-g (or ABORT from a prompt) and `error`
// says why, so nothing waits for the keyboard.
struct ReplyFeed {
    std::vector<std::string> replies;
    std::size_t next = 0;       // the reply to take next
    std::vector<KeyCode> keys;  // the keys of reply `next`, while it is read as keys
    std::size_t next_key = 0;
    bool reading_keys = false;  // `keys` holds reply `next`
    std::string last_prompt;    // the prompt that took the last reply
    std::string error;          // the first thing the command could not be given

    // Replies the command did not take, one it took only part of the keys
    // of included.
    std::size_t unused() const { return replies.size() - next; }
};

// The records of the core that the echo line shows or obeys: the key
// sequence typed so far (%k) and whether a macro is replaying (no message
// is shown then). The Editor points them at its own; a screen state alone
// has none.
struct EchoSources {
    const KeyCode* keys = nullptr;
    const int* key_count = nullptr;
    const bool* replaying = nullptr;
};

struct EchoState {
    bool message = false;       // a message or fresh prompt is on the echo line
    int kanji_state = 0;        // 1 after the first byte of a 2-byte character
    // What is being asked, drawn again when the screen is redrawn for a new
    // size: the prompt or question as formatted, and the reply typed so far.
    bool asking = false;
    std::string question;
    const char* reply = nullptr;
    std::string* record = nullptr;   // where echo_putc also records its bytes
    bool preset_pending = false;
    const char* preset = nullptr;
    ReplyFeed* feed = nullptr;        // replies given in advance, when set
    std::string* capture = nullptr;   // when set, messages are kept here instead of shown
    EchoSources sources;
};

// Formatting directives: %c key name, %d, %o, %ld, %s, %k current key sequence.
void echo_print(ScreenState& ss, const char* fmt, ...);
void echo_vprint(ScreenState& ss, const char* fmt, va_list ap);
void echo_putc(ScreenState& ss, int c);
void echo_puts(ScreenState& ss, const char* s);
// After the screen was redrawn for a new size: the prompt and the reply
// being typed come back on the echo line with the cursor after them; else
// the new size is shown and the cursor goes back to the dot.
void echo_after_resize(ScreenState& ss);

// What the text would show on the echo line, into `shown`; nothing is drawn.
void echo_vcapture(ScreenState& ss, std::string& shown, const char* fmt, va_list ap);

// Marks a question as being asked for as long as it lives, so that a new
// screen size draws it again with the reply typed so far; questions nest (a
// reply read while another waits), so the one before comes back after.
class EchoAsking {
public:
    EchoAsking(ScreenState& ss, std::string question, const char* reply);
    ~EchoAsking();
    EchoAsking(const EchoAsking&) = delete;
    EchoAsking& operator=(const EchoAsking&) = delete;

private:
    EchoState& e_;
    bool asking_;
    std::string question_;
    const char* reply_;
};

// Draws a prompt for a reply: after what the echo line shows (a space
// between) unless `fresh` or the cursor has left the line, else at the
// start of the line. Returns the prompt as formatted, before control
// characters are shown.
std::string echo_prompt(ScreenState& ss, bool fresh, const char* fmt, va_list ap);

// The reply being typed after the prompt, in buf[0, len) of `cap` bytes:
// a byte added (none past the capacity), the last character rubbed out,
// and the reply drawn again from column `start` when it is, or was (as
// `was_long` keeps), too long for the line, its end shown.
void echo_reply_add(ScreenState& ss, char* buf, int& len, int cap, int c);
void echo_reply_rub_out(ScreenState& ss, char* buf, int& len);
void echo_reply_fit(ScreenState& ss, const char* buf, int len, int start, bool& was_long);

}  // namespace qe
