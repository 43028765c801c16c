// The echo line: messages, questions and typed replies on the last row.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include "core/defs.h"

namespace qe {

struct Editor;

namespace reply {
inline constexpr int COMMANDS = 0x01;  // complete command names
inline constexpr int BUFFERS = 0x02;   // complete buffer names
inline constexpr int FILES = 0x04;     // complete file names
inline constexpr int FRESH = 0x08;     // always start at column 0
inline constexpr int RETURN = 0x10;    // send a carriage return after the reply
inline constexpr int KINDS = 0x07;
}  // namespace reply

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
    // Completion hooks, installed by completion_init (screen/completion.h).
    int (*complete_step)(Editor&, char* buf, int len, int cap, int key, int flags) = nullptr;
    int (*complete_on_return)(Editor&, char* buf, int* len, int cap, int flags) = nullptr;
    bool (*completion_scroll)(Editor&, bool forward) = nullptr;
    bool (*completion_remove)(Editor&) = nullptr;
    ReplyFeed* feed = nullptr;        // replies given in advance, when set
    std::string* capture = nullptr;   // when set, messages are kept here instead of shown
};

// Formatting directives: %c key name, %d, %o, %ld, %s, %k current key sequence.
void echo_print(Editor& ed, const char* fmt, ...);
void echo_vprint(Editor& ed, const char* fmt, va_list ap);
int echo_y_or_n(Editor& ed, const char* question);
int echo_yes_or_no(Editor& ed, const char* question);
int echo_read(Editor& ed, const char* prompt, char* buf, int cap, ...);
int echo_read_flags(Editor& ed, const char* prompt, char* buf, int cap, int flags, ...);
int echo_read_vflags(Editor& ed, const char* prompt, char* buf, int cap, int flags, va_list ap);
void echo_preset_reply(Editor& ed, const char* s);
// The next key of a reply feed (C-g when there is none); ed.echo.feed is set.
KeyCode echo_feed_key(Editor& ed);
void echo_putc(Editor& ed, int c);
void echo_puts(Editor& ed, const char* s);
// After the screen was redrawn for a new size: the prompt and the reply
// being typed come back on the echo line with the cursor after them; else
// the new size is shown and the cursor goes back to the dot.
void echo_after_resize(Editor& ed);

}  // namespace qe
