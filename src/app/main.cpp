// Program entry: the options, the terminal, the first buffer, the files
// named on the command line, and the command loop.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/startup_file.h"
#include "core/editor.h"
#include "core/version.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"
#include "japanese/kanji.h"

// Every action but Edit returns before the terminal is touched, so help, version and error text go
// to plain output. Edit falls out of the switch into the start-up sequence.
int main(int argc, char** argv) {
    qe::StartOptions options = qe::parse_options(argc, argv);
    switch (options.action) {
    case qe::StartAction::Help:
        std::fputs(qe::usage_text(), stdout);
        return 0;
    case qe::StartAction::Version:
        qe::print_version(stdout, false);
        return 0;
    case qe::StartAction::VersionFull:
        qe::print_version(stdout, true);
        return 0;
    case qe::StartAction::Error:
        std::fprintf(stderr, "qe: %s\n", options.error.c_str());
        if (options.show_usage) std::fputs(qe::usage_text(), stderr);
        return 2;
    case qe::StartAction::Edit:
        break;
    }
    auto editor = std::make_unique<qe::Editor>();  // lives until the process exits
    qe::kanji_locale_init(editor->kanji);
    qe::screen_init(*editor);
    qe::directory_init(*editor);
    qe::edinit(*editor);
    std::vector<std::string> failures;
    // The start-up file needs an initialised editor, and it runs before the first display and
    // before the named files are opened, so its settings are in force by then. With -q the list
    // stays empty and nothing is reported.
    if (options.init_file)
        failures = qe::run_startup_file(*editor, qe::startup_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
    qe::display_update(*editor);
    qe::visit_startup_files(*editor, options.files);
    // Reported only after the files are opened, so that messages from opening them do not replace
    // the failures on the echo line.
    qe::report_startup_failures(*editor, failures);
    qe::command_loop(*editor);
}
