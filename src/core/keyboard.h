// Keys from the keyboard: push-back, backspace swap and meta translation.
#pragma once

#include <string>

#include "core/defs.h"

namespace qe {

struct KeyboardState {
    bool meta_keys = true;
    bool backspace_swap = false;
    bool key_pending = false;
    KeyCode pending = 0;
    bool lead_byte_pending = false;  // first byte of a 2-byte character inserted
    bool lead_byte_fresh = false;    // ... by the command now running
    bool in_fill = false;            // fill_insert runs for self-insert-command
    // What a character's second byte runs under auto-fill, so that the
    // whole character may wrap (insert-with-wrap, set with the fill layer).
    CommandFn fill_insert = nullptr;
    std::string paste;               // the text of the last KEY_PASTE, in EUC, newlines for line ends
};

KeyCode read_key(Editor& ed);
void unread_key(Editor& ed, KeyCode key);
// Waits at most `ms` milliseconds for a key to read; true as soon as one
// is there, pushed back, half read or typed ahead.
bool key_arrives(Editor& ed, int ms);

// Walks keys through the current buffer's top mode map and its prefix maps,
// reading more while they are prefix keys; the keys go into the current key
// sequence. Returns the command found.
CommandFn read_command_keys(Editor& ed, KeyCode first);

// What KEY_PASTE runs: inserts the pasted text as it stands, through the
// line primitives (no auto-indent, electric characters, auto-fill or
// overwrite), in one command. A macro records it as an insert of its text.
int insert_paste(Editor& ed, int flags, int count);

}  // namespace qe
