// The manual page's key tables, made from the key maps so that the page
// lists what describe-bindings lists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/defs.h"

namespace qe {

inline constexpr const char* MANPAGE_KEYS_BEGIN = ".\\\" keys begin\n";
inline constexpr const char* MANPAGE_KEYS_END = ".\\\" keys end\n";

// One line of a listing as roff text that shows it as it stands.
std::string roff_literal(const std::string& line);

// The key tables of the global map, in roff: the lines describe-bindings
// lists under "Global bindings:", unfilled, a paragraph break between maps.
std::string manpage_key_tables(const std::vector<std::string>& binding_lines);

// The page with the text between its key marks replaced by `tables`; nothing
// when the marks are missing.
std::optional<std::string> manpage_with_keys(const std::string& page, const std::string& tables);

}  // namespace qe
