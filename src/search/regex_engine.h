// The regular-expression engine: GNU regex through its classic interface,
// on single bytes, with the upper-case map as translate table while case
// folding is on and ten fixed match registers.
#pragma once

#include "search/search.h"

namespace qe {

// Compiles pattern into rs.buffer; null on success, else the message to show.
const char* regex_compile(RegexState& rs, const char* pattern);
// Searches one line's text from start over range (negative: backward);
// whether a match was found, its registers in rs.
bool regex_search_line(RegexState& rs, const Line* lp, int start, int range);

}  // namespace qe
