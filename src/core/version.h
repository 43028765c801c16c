// The version banner and the list of built-in features.
#pragma once

#include <cstdio>

namespace qe {

inline constexpr const char* VERSION_BANNER = "Qe 1.3L [Nurevo Zt 2a] ";

// "-v" prints the version; "-c" adds the compile-time options.
void print_version(std::FILE* out, bool with_options);

}  // namespace qe
