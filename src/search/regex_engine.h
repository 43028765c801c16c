// The regular-expression engine: the editor's syntax translated for
// Oniguruma, matching over characters. A line is handed to the library as
// one code point per character, so `.`, byte sets, `\w` and the repetition
// operators take a 2-byte character whole and no match starts or ends
// inside one. The match is the leftmost, and of those the longest.
#pragma once

#include <functional>

#include "search/search.h"

namespace qe {

enum class RegexMatch { Found, None, TooBig, Quit };

// Compiles pattern into rs; null on success, else the message to show.
const char* regex_compile(RegexState& rs, const char* pattern);
// Searches one line's text from byte offset start over range (negative:
// backward), trying only starts on character boundaries; the registers of
// a match are in rs.
// A backward search asks `quit` now and then whether to give up (C-g was
// typed); it then ends as RegexMatch::Quit.
RegexMatch regex_search_line(RegexState& rs, const Line* lp, int start, int range,
                             const std::function<bool()>& quit = {});

}  // namespace qe
