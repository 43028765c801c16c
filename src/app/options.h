// The command line: the options before the file names, and the files with
// the line each should open at.
#pragma once

#include <string>
#include <vector>

#include "files/files.h"

namespace qe {

enum class StartAction {
    Edit,          // open the files and edit
    Help,          // usage text on standard output, status 0
    Version,       // version text, status 0
    VersionFull,   // version text with the compile-time options, status 0
    Error,         // message (and perhaps the usage) on standard error, status 2
};

struct StartOptions {
    StartAction action = StartAction::Edit;
    std::vector<StartFile> files;
    bool init_file = true;     // run the start-up file (-q, --no-init-file: no)
    std::string error;         // for Error: the message, without the program name
    bool show_usage = false;   // for Error: the usage text follows the message
};

StartOptions parse_options(int argc, char* const* argv);

// The usage text --help prints.
const char* usage_text();

}  // namespace qe
