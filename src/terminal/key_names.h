// Names of keys as messages, prompts and listings show them.
#pragma once

#include <string>
#include <vector>

#include "terminal/keys.h"

namespace qe {

inline constexpr int KEY_NAME_SIZE = 8;  // room one name needs, NUL included ("unknown")

// Writes the name into buf and returns a pointer to its terminating NUL.
char* key_name(char* buf, KeyCode key);
// Appends the name to s, for listings and prompts built as strings.
void append_key_name(std::string& s, KeyCode key);
// The keys of names separated by blanks, as key_name writes them ("C-x C-b",
// "ESC x", "SPC", "0244"); false when a word names no key.
bool key_codes_of(const std::string& names, std::vector<KeyCode>& keys);

}  // namespace qe
