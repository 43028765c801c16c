// Search and replace: plain and incremental search over the text stream,
// query replace, and the regular-expression commands.
#pragma once

#include <cstddef>

#include "core/defs.h"

namespace qe {

struct Line;

inline constexpr int SEARCH_PATTERN_SIZE = 80;  // a pattern of at most 79 bytes and its NUL
inline constexpr int REGEX_REGISTERS = 10;

// The direction of the last successful search, shared by search-again and
// incremental search; the regular-expression commands keep their own.
enum SearchDirection : int { NO_SEARCH = -3, FORWARD = -1, BACKWARD = -2 };

struct RegexProgram;

// The compiled expression and the match registers of the last search
// (byte offsets in the line searched; -1 for a group that took no part).
struct RegexState {
    char pattern[SEARCH_PATTERN_SIZE] = {};  // as typed; empty when nothing compiled is on offer
    RegexProgram* program = nullptr;         // owned; null when nothing is compiled
    int starts[REGEX_REGISTERS] = {};
    int ends[REGEX_REGISTERS] = {};
    int direction = NO_SEARCH;
    bool case_fold = true;
    // Memory of the match stack and backtracking steps a line's search may
    // take; past them the search fails as "Regular expression too big".
    std::size_t stack_bytes = 64u << 20;
    unsigned long retry_limit = 20'000'000;

    RegexState();
    ~RegexState();
    RegexState(const RegexState&) = delete;
    RegexState& operator=(const RegexState&) = delete;
};

struct SearchState {
    char pattern[SEARCH_PATTERN_SIZE] = {};
    int last_direction = NO_SEARCH;
    RegexState regex;
};

// A place in the text: a line and a byte offset.
struct TextPos {
    Line* line;
    int offset;
};

// The literal matchers over the text stream in which every line but the
// last ends in a newline. Letters match in either case, and a match starts
// only on the first byte of a character, counting from `from`. Forward
// gives the place after the match, backward the place where it begins.
bool find_forward(Line* header, TextPos from, const char* pattern, TextPos* found);
bool find_backward(Line* header, TextPos from, const char* pattern, TextPos* found);

// The same from the current window's dot, which moves on success.
bool search_forward_match(Editor& ed);
bool search_backward_match(Editor& ed);
// Asks for a pattern with `word` as the prompt; an empty reply takes the
// last pattern again.
int read_search_pattern(Editor& ed, const char* word);
void show_search_failed(Editor& ed, const char* pattern);

int search_forward(Editor& ed, int flags, int count);
int search_backward(Editor& ed, int flags, int count);
int search_again(Editor& ed, int flags, int count);
int query_replace(Editor& ed, int flags, int count);
int isearch_forward(Editor& ed, int flags, int count);
int isearch_backward(Editor& ed, int flags, int count);
int re_search_forward(Editor& ed, int flags, int count);
int re_search_backward(Editor& ed, int flags, int count);
int re_search_again(Editor& ed, int flags, int count);
int set_case_fold_search(Editor& ed, int flags, int count);
int query_replace_regexp(Editor& ed, int flags, int count);
int delete_matching_lines(Editor& ed, int flags, int count);
int delete_non_matching_lines(Editor& ed, int flags, int count);
int count_matches(Editor& ed, int flags, int count);
int count_non_matches(Editor& ed, int flags, int count);

}  // namespace qe
