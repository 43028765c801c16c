// The command line: options before the file names, "+N" for the next file,
// "--", and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace qe {
namespace {

// The result of one run, with names and lines in parallel: lines[i] belongs to names[i]. Both are
// plain vectors, so a case can compare them in one step.
struct Parsed {
    StartOptions options;
    std::vector<std::string> names;
    std::vector<int> lines;
};

Parsed parse(std::vector<std::string> args) {
    // Takes the place of argv[0]. It has to go in before the pointers are gathered, since
    // inserting may move the strings.
    args.insert(args.begin(), "qe");
    std::vector<char*> argv;
    // data() gives writable, null-terminated text that belongs to args. It lasts only until this
    // function returns, which is why the names are copied into strings below.
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p{parse_options(static_cast<int>(argv.size()), argv.data()), {}, {}};
    for (const StartFile& f : p.options.files) {
        p.names.emplace_back(f.name);
        p.lines.push_back(f.line);
    }
    return p;
}

TEST(Options, ActionsAndFiles) {
    struct Case {
        std::vector<std::string> args;
        StartAction action;
        std::vector<std::string> names;
        std::vector<int> lines;
    } cases[] = {
        {{}, StartAction::Edit, {}, {}},
        {{"a", "b"}, StartAction::Edit, {"a", "b"}, {0, 0}},
        {{"--help"}, StartAction::Help, {}, {}},
        {{"--version"}, StartAction::Version, {}, {}},
        {{"-v"}, StartAction::Version, {}, {}},
        {{"-verbose", "x"}, StartAction::Version, {}, {}},  // only the second character counts
        {{"-c"}, StartAction::VersionFull, {}, {}},
        {{"+3", "a"}, StartAction::Edit, {"a"}, {3}},
        {{"a", "+7", "b", "c"}, StartAction::Edit, {"a", "b", "c"}, {0, 7, 0}},
        {{"+2147483647", "a"}, StartAction::Edit, {"a"}, {2147483647}},
        {{"a", "+3"}, StartAction::Edit, {"a"}, {0}},  // no file after it: nothing to place
        {{"--", "-v", "+3", "--"}, StartAction::Edit, {"-v", "+3", "--"}, {0, 0, 0}},
        {{"+5", "--", "-x"}, StartAction::Edit, {"-x"}, {5}},
        {{"notes", "-c"}, StartAction::Edit, {"notes", "-c"}, {0, 0}},  // after a file: a file name
        {{"-"}, StartAction::Edit, {"-"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Parsed p = parse(c.args);
        EXPECT_EQ(p.options.action, c.action);
        EXPECT_EQ(p.names, c.names);
        EXPECT_EQ(p.lines, c.lines);
    }
}

// -q and --no-init-file count only while options are still being read. After the first file name
// or "--", "-q" is a file to edit and init_file keeps its default of true.
TEST(Options, NoInitFileSkipsTheStartUpFile) {
    struct Case {
        std::vector<std::string> args;
        bool init_file;
        std::vector<std::string> names;
    } cases[] = {
        {{"a"}, true, {"a"}},
        {{"-q", "a"}, false, {"a"}},
        {{"--no-init-file"}, false, {}},
        {{"a", "-q"}, true, {"a", "-q"}},  // after a file: a file name
        {{"--", "-q"}, true, {"-q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Parsed p = parse(c.args);
        EXPECT_EQ(p.options.action, StartAction::Edit);
        EXPECT_EQ(p.options.init_file, c.init_file);
        EXPECT_EQ(p.names, c.names);
    }
}

// Line numbers start at 1, so "+0" is refused, and 2147483648 is one more than a 32-bit int can
// hold. The whole argument must be a number, hence "+3x" fails. Only unknown options ask for the
// usage text; a bad number gives its message alone.
TEST(Options, Errors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool usage;
    } cases[] = {
        {{"+"}, "bad line number: +", false},
        {{"+0", "a"}, "bad line number: +0", false},
        {{"+-3", "a"}, "bad line number: +-3", false},
        {{"+3x", "a"}, "bad line number: +3x", false},
        {{"+2147483648", "a"}, "bad line number: +2147483648", false},
        {{"-x"}, "unknown option: -x", true},
        {{"--frobnicate", "a"}, "unknown option: --frobnicate", true},
        {{"+3", "-z", "a"}, "unknown option: -z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Parsed p = parse(c.args);
        EXPECT_EQ(p.options.action, StartAction::Error);
        EXPECT_EQ(p.options.error, c.message);
        EXPECT_EQ(p.options.show_usage, c.usage);
    }
}

}  // namespace
}  // namespace qe
