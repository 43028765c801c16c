// Word motion, case change and killing. A word is a run of word characters;
// Japanese text is split further where the character class changes.
#pragma once

namespace qe {

struct Editor;

// Whether the character at the dot is part of a word (false at a line end).
bool in_word(const Editor& ed);

int forward_word(Editor& ed, int flags, int count);
int backward_word(Editor& ed, int flags, int count);
int upcase_word(Editor& ed, int flags, int count);
int downcase_word(Editor& ed, int flags, int count);
int capitalize_word(Editor& ed, int flags, int count);
int kill_word(Editor& ed, int flags, int count);
int backward_kill_word(Editor& ed, int flags, int count);

}  // namespace qe
