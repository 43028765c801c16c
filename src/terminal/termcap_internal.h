// Pieces of the termcap reader shared with its tests: the lookup runs over
// any source that can be opened as a stream again and again (tc references
// reopen it), so the built-in database can be read without touching the
// environment or /etc/termcap.
#pragma once

#include <cstdio>

#include "terminal/termcap.h"

namespace qe {

// Opens the database afresh for one pass; null when it cannot be opened.
using TermcapOpener = FILE* (*)(const void* context);

// termcap_entry over the source given by open/context.
int termcap_entry_from(TermcapState& tc, char* buffer, const char* name,
                       TermcapOpener open, const void* context);

// context is a file name.
FILE* termcap_open_file(const void* context);
// context is a NUL-terminated termcap text, read in place.
FILE* termcap_open_text(const void* context);

// The terminfo description of name written as an entry string into buffer
// (TERMCAP_ENTRY_SIZE bytes): 1 found, 0 not found.
int terminfo_entry(TermcapState& tc, char* buffer, const char* name);
// A terminfo parameterised string expanded with two parameters.
const char* terminfo_expand(const char* str, int p1, int p2);

}  // namespace qe
