// Names of keys as messages, prompts and listings show them.
#pragma once

#include <string>

#include "core/defs.h"

namespace qe {

inline constexpr int KEY_NAME_SIZE = 8;  // room one name needs, NUL included ("unknown")

// Writes the name into buf and returns a pointer to its terminating NUL.
char* key_name(char* buf, KeyCode key);
// Appends the name to s, for listings and prompts built as strings.
void append_key_name(std::string& s, KeyCode key);

}  // namespace qe
