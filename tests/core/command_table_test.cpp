// The command table: byte order, the binary search and the name lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/editor.h"
#include "core/keymap.h"

namespace qe::test {
namespace {

TEST(CommandTable, SortedInByteOrderWithPrefixMapRows) {
    const CommandRow* rows = command_table();
    int n = command_count();
    ASSERT_GT(n, 1);
    for (int i = 1; i < n; ++i) EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;

    Editor ed;
    for (const char* prefix : {"c-x 4 prefix", "c-x prefix", "esc prefix", "help", "kanji-prefix"}) {
        int i = command_index(prefix, false);
        ASSERT_GE(i, 0) << prefix;
        EXPECT_EQ(rows[i].fn, nullptr) << prefix;
        EXPECT_NE(map_by_name(ed, prefix), nullptr) << prefix;
    }
    for (int i = 0; i < n; ++i)
        if (!map_by_name(ed, rows[i].name)) {
            EXPECT_NE(rows[i].fn, nullptr) << rows[i].name;
        }
}

// Reference answer by a linear scan: the exact row, or with `nearest` the
// last row that sorts at or before the name.
int scan_index(const char* name, bool nearest) {
    int found = -1;
    for (int i = 0; i < command_count(); ++i) {
        int cmp = std::strcmp(command_table()[i].name, name);
        if (cmp == 0) return i;
        if (cmp < 0 && nearest) found = i;
    }
    return found;
}

TEST(CommandTable, IndexFindsEveryRowAndTheNearestRowBeforeAGap) {
    const CommandRow* rows = command_table();
    int n = command_count();
    std::vector<std::string> probes = {"", "\x01", "a", "zz", "\xff"};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(command_index(rows[i].name, false), i) << rows[i].name;
        EXPECT_EQ(command_index(rows[i].name, true), i) << rows[i].name;
        probes.push_back(std::string(rows[i].name) + "\x01");  // just after the row
        std::string before = rows[i].name;                     // just before it
        before.back() = static_cast<char>(before.back() - 1);
        probes.push_back(before);
    }
    for (const std::string& p : probes) {
        EXPECT_EQ(command_index(p.c_str(), false), scan_index(p.c_str(), false)) << p;
        EXPECT_EQ(command_index(p.c_str(), true), scan_index(p.c_str(), true)) << p;
    }
    // Names before the first row have no nearest row; after the last, the last row is nearest.
    EXPECT_EQ(command_index("a", true), -1);
    EXPECT_EQ(command_index("", true), -1);
    EXPECT_EQ(command_index("zz", true), n - 1);
    EXPECT_EQ(command_index(std::string(rows[0].name).append("\x01").c_str(), true), 0);
}

TEST(CommandTable, FunctionsAndNames) {
    EXPECT_EQ(command_by_name("universal-argument"), CommandFn(universal_argument));
    EXPECT_EQ(command_by_name("self-insert-command"), CommandFn(self_insert_command));
    EXPECT_EQ(command_by_name("universal"), nullptr);
    EXPECT_EQ(command_by_name("esc prefix"), nullptr);
    EXPECT_STREQ(command_name_of(quoted_insert), "quoted-insert");
    EXPECT_STREQ(command_name_of(keyboard_quit), "keyboard-quit");
    EXPECT_EQ(command_name_of(nullptr), nullptr);
    EXPECT_EQ(command_name_of(rescan), nullptr);
    const CommandRow* rows = command_table();
    for (int i = 0; i < command_count(); ++i)
        if (rows[i].fn) {
            EXPECT_STREQ(command_name_of(rows[i].fn), rows[i].name);
        }
}

}  // namespace
}  // namespace qe::test
