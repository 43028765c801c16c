// Program entry: the options, the terminal, the first buffer, the files
// named on the command line, and the command loop.
#include <cstdio>
#include <memory>

#include "core/editor.h"
#include "core/version.h"
#include "files/file_names.h"
#include "files/files.h"

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] == '-') {
        if (argv[1][1] == 'c') {
            qe::print_version(stdout, true);
            return 0;
        }
        if (argv[1][1] == 'v') {
            qe::print_version(stdout, false);
            return 0;
        }
    }
    auto editor = std::make_unique<qe::Editor>();  // lives until the process exits
    qe::kanji_locale_init(*editor);
    qe::screen_init(*editor);
    qe::directory_init(*editor);
    qe::edinit(*editor);
    qe::display_update(*editor);
    qe::visit_startup_files(*editor, argc - 1, argv + 1);
    qe::command_loop(*editor);
}
