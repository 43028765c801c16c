// A command that records how it was called, for tests that bind it to a key
// and check the flag word, the count and the key sequence a command gets.
#pragma once

#include <vector>

#include "core/editor.h"
#include "core/keymap.h"

namespace qe::test {

struct RecordedCall {
    int calls = 0;
    int flags = -1;
    int count = 0;
    std::vector<KeyCode> keys;  // the current key sequence
    int last_command = -1;      // the last-command flag word
};

// What the last run of `recorder` saw.
inline RecordedCall seen;

inline int recorder(Editor& ed, int flags, int count) {
    ++seen.calls;
    seen.flags = flags;
    seen.count = count;
    seen.last_command = ed.core.last_command;
    seen.keys.assign(ed.core.keys.begin(), ed.core.keys.begin() + ed.core.key_count);
    return TRUE;
}

// Binds key in map as keymap_bind expects: right after a lookup.
inline int bind_key(Editor& ed, KeyMap* map, KeyCode key, CommandFn fn, KeyMap* sub = nullptr) {
    keymap_lookup(ed, map, key);
    return keymap_bind(ed, map, key, fn, sub);
}

}  // namespace qe::test
