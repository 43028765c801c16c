// File names between the internal code and the code of the file system
// (the locale's codeset). The system's bytes are what the editor keeps and
// hands to the system; the internal form is what it shows and what the
// user types. A byte the internal code cannot hold (not part of a
// character of the file system's code, or a character with no JIS X 0208
// pair) is shown as \xHH, and a backslash that would read as such an
// escape as \x5C, so that the shown form always leads back to the same
// bytes. With no code (the C locale) the bytes are shown as they are.
#pragma once

#include <string>
#include <string_view>

namespace qe {

struct KanjiState;

// The internal form of the system's bytes of a name.
std::string name_shown(const KanjiState& k, std::string_view system);
// The system's bytes of a typed (internal) name; false when a character of
// it has no form in the file system's code.
bool name_for_system(const KanjiState& k, std::string_view shown, std::string& system);

}  // namespace qe
