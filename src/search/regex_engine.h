// The regular-expression engine: the editor's syntax translated for
// Oniguruma, matching over characters. A line is handed to the library as
// one code point per character, so `.`, byte sets, `\w` and the repetition
// operators take a 2-byte character whole and no match starts or ends
// inside one. The match is the leftmost, and of those the longest.
#pragma once

#include "search/search.h"

namespace qe {

enum class RegexMatch { Found, None, TooBig };

// Compiles pattern into rs; null on success, else the message to show.
const char* regex_compile(RegexState& rs, const char* pattern);
// Searches one line's text from byte offset start over range (negative:
// backward), trying only starts on character boundaries; the registers of
// a match are in rs.
RegexMatch regex_search_line(RegexState& rs, const Line* lp, int start, int range);

}  // namespace qe
