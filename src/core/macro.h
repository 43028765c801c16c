// Keyboard macros: the commands that ran while recording, with their
// arguments, and a ring of text lines holding what those commands read.
#pragma once

#include "core/defs.h"

namespace qe {

struct Line;

inline constexpr int MACRO_SIZE = 256;

// An entry is a command; an argument is recorded as the marker (the
// universal-argument function) followed by an entry holding the value.
struct MacroEntry {
    CommandFn fn = nullptr;
    int value = 0;
};

struct MacroState {
    bool defining = false;
    bool replaying = false;
    int count = 0;
    MacroEntry entries[MACRO_SIZE];
    Line* text = nullptr;     // header of the text ring
    Line* current = nullptr;  // last added while recording, next to consume while replaying
};

// Entries past the last of MACRO_SIZE are not recorded.
void macro_append(Editor& ed, CommandFn fn);
void macro_append_value(Editor& ed, int value);
void macro_replace_last(Editor& ed, CommandFn fn);
void macro_drop(Editor& ed, int n);
int macro_add_text(Editor& ed, const unsigned char* text, int len);
int macro_extend_text(Editor& ed, const unsigned char* text, int len);
void macro_remove_last_text(Editor& ed);
void macro_free_text(Editor& ed);

}  // namespace qe
