// Kinsoku lists: the characters that may not begin a line (closing
// brackets, punctuation, small kana) and those that may not end one
// (opening brackets), with the commands that show and edit them.
#pragma once

#include <cstdint>

namespace qe {

struct Editor;

inline constexpr int KINSOKU_BOL_MAX = 128;
inline constexpr int KINSOKU_EOL_MAX = 64;

// A character's code: a 1-byte character c is c, a 2-byte character b1 b2
// is b1 * 256 + b2. Each list is sorted in ascending order, without
// duplicates.
struct KinsokuState {
    uint16_t bol[KINSOKU_BOL_MAX];
    int bol_count;
    uint16_t eol[KINSOKU_EOL_MAX];
    int eol_count;

    KinsokuState();  // the initial lists
};

// Membership of the character b1 b2 (for a 1-byte character: 0 and it).
bool kinsoku_is_bol_char(const KinsokuState& k, int b1, int b2);
bool kinsoku_is_eol_char(const KinsokuState& k, int b1, int b2);

// Edit a sorted list of `count` codes in place. Insert: 1 when the code was
// added (the list needs room for it), 0 when it was there. Remove: 1 when
// it was removed, 0 when it was not there. The caller keeps the count.
int kinsoku_list_insert(uint16_t* list, unsigned code, int count);
int kinsoku_list_remove(uint16_t* list, unsigned code, int count);

int list_kinsoku_chars(Editor& ed, int flags, int count);
int add_kinsoku_bol_chars(Editor& ed, int flags, int count);
int delete_kinsoku_bol_chars(Editor& ed, int flags, int count);
int add_kinsoku_eol_chars(Editor& ed, int flags, int count);
int delete_kinsoku_eol_chars(Editor& ed, int flags, int count);

}  // namespace qe
