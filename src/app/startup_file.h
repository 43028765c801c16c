// The start-up file: commands run by name when the editor starts, before
// the files of the command line are read. One command a line, as ESC x
// takes it, perhaps after a numeric argument, with the replies to its
// prompts after it as quoted strings; '#' begins a comment.
//
//     0 make-backup-files
//     72 set-fill-column
//     global-set-key "C-x C-b" "list-buffers"   # keys as C-h b names them
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qe {

struct Editor;

// The file to run: $XDG_CONFIG_HOME/qe/qerc (~/.config/qe/qerc when that
// is unset or not absolute) if it exists, else ~/.qerc. Empty when there
// is no home to look in.
std::string startup_file_path(const char* xdg_config_home, const char* home);

// Runs the lines of text; returns one "qerc:LINE: message" for each line
// that failed. The others run all the same.
std::vector<std::string> run_startup_text(Editor& ed, std::string_view text);

// Runs the file at path, when there is one; a file that exists but cannot
// be read is a failure of its own.
std::vector<std::string> run_startup_file(Editor& ed, const std::string& path);

// Shows the failures once the editor has started: the first on the echo
// line, and all of them in the buffer *qerc* when there are more.
void report_startup_failures(Editor& ed, const std::vector<std::string>& failures);

}  // namespace qe
