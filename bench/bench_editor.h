// The editor the benchmark programs time: a scripted terminal (no keyboard,
// output kept in memory) of 24 x 80, with the first buffer and window made
// as at start-up.
#pragma once

#include <cstdlib>
#include <memory>

#include "core/editor.h"
#include "files/file_names.h"

namespace qe::bench {

inline std::unique_ptr<Editor> new_editor() {
    setenv("TERM", "xterm", 1);
    unsetenv("TERMCAP");
    auto ed = std::make_unique<Editor>();
    ed->term.scripted = true;
    screen_init(*ed);
    directory_init(*ed);
    edinit(*ed);
    return ed;
}

}  // namespace qe::bench
