/*
 * Turns the argument vector into a StartOptions value without printing or exiting; the caller acts
 * on the result. One pass runs from left to right, and help, version or an error ends it at once,
 * so later arguments are not looked at. Two flags record which prefixes still have a meaning, and
 * a pending line number is carried to the next file name.
 */
#include "app/options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qe {

namespace {

// "+N": a line number of digits only, 1 .. INT_MAX.
bool parse_line_number(const char* text, int& line) {
    // The digit check comes first because strtol would also take leading blanks and a sign, as in
    // "+-5". A bare "+" is refused here.
    if (*text == '\0') return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    // strtol leaves errno alone on success, so an old ERANGE would otherwise be taken for an
    // overflow.
    errno = 0;
    long n = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || n < 1 || n > INT_MAX) return false;
    line = static_cast<int>(n);
    return true;
}

StartOptions error(std::string message, bool usage) {
    StartOptions o;
    o.action = StartAction::Error;
    o.error = std::move(message);
    o.show_usage = usage;
    return o;
}

}  // namespace

const char* usage_text() {
    return "Usage: qe [options] [+LINE] [file...]\n"
           "Edit the files, each in its own buffer (the last one shown).\n"
           "\n"
           "  +LINE      open the next file with the cursor on line LINE\n"
           "  --         everything after this is a file name\n"
           "  -q, --no-init-file  do not run the start-up file (~/.config/qe/qerc)\n"
           "  -v, --version  print the version and exit\n"
           "  -c         print the version and the built-in features and exit\n"
           "  --help     print this text and exit\n"
           "\n"
           "In the editor: C-x C-s saves, C-x C-c leaves, C-h b lists the keys.\n"
           "See qe(1).\n";
}

StartOptions parse_options(int argc, char* const* argv) {
    StartOptions o;
    bool plus_lines = true;  // "+N" is a line number until "--"
    bool dash_options = true;  // "-..." is an option until "--" or the first file name
    int line = 0;            // from "+N", for the next file
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (plus_lines && arg[0] == '+') {
            if (!parse_line_number(arg + 1, line)) return error(std::string("bad line number: ") + arg, false);
            continue;
        }
        // A lone "-" is not an option and becomes a file name.
        if (dash_options && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0) {
                plus_lines = dash_options = false;
                continue;
            }
            if (std::strcmp(arg, "--help") == 0) {
                o.action = StartAction::Help;
                return o;
            }
            if (std::strcmp(arg, "--no-init-file") == 0 || std::strcmp(arg, "-q") == 0) {
                o.init_file = false;
                continue;
            }
            if (std::strcmp(arg, "--version") == 0) {
                o.action = StartAction::Version;
                return o;
            }
            // Only the second character decides, as it always has:
            // "-verbose" prints the version.
            if (arg[1] == 'c') {
                o.action = StartAction::VersionFull;
                return o;
            }
            if (arg[1] == 'v') {
                o.action = StartAction::Version;
                return o;
            }
            return error(std::string("unknown option: ") + arg, true);
        }
        o.files.push_back({arg, line});
        line = 0;
        dash_options = false;
    }
    return o;
}

}  // namespace qe
