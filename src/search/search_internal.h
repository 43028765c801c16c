// Helpers shared by the search commands.
#pragma once

#include "search/search.h"

namespace qe {

// Asks "WORD: " or, with a current pattern, "WORD: (default CURRENT) " into
// reply (SEARCH_PATTERN_SIZE bytes); the status of the echo-line read.
int ask_pattern(Editor& ed, const char* word, const char* current, char* reply);

// Replaces the plen bytes before the dot by text, refusing with "Line too
// long" and no change when a line would outgrow its 16-bit length.
int replace_match(Editor& ed, int plen, const char* text, bool exact);

// What a query-replace loop needs of its kind of search.
struct Replacer {
    bool backspace_skips = true;   // C-h leaves a match as DEL does
    bool backquote_stops = false;  // "`" stops as ESC does
    virtual ~Replacer() = default;
    // Finds the next match from the dot, leaving the dot at its end.
    virtual bool find(Editor& ed) = 0;
    // Replaces the match before the dot; the dot ends after the new text.
    virtual int replace(Editor& ed) = 0;
    // Called with the dot where the loop goes on after a match was handled.
    virtual void handled(Editor&) {}
};

// Asks about each match in turn and shows how many were replaced. FALSE at
// once when a replacement fails.
int query_replace_loop(Editor& ed, Replacer& r);

}  // namespace qe
