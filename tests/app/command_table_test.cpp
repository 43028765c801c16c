// The command table: byte order, the binary search and the name lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/commands.h"
#include "core/editor.h"
#include "core/keymap.h"

namespace qe::test {
namespace {

TEST(CommandTable, SortedInByteOrderWithPrefixMapRows) {
    const CommandRow* rows = command_table();
    int n = command_count();
    ASSERT_GT(n, 1);
    // Comparing neighbours is enough to order the whole table. The strict less-than also rules out
    // two rows with the same name, which the lookups below rely on to give one index per name.
    for (int i = 1; i < n; ++i) EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;

    Editor ed;
    // A prefix map has a row of its own, so its name can be typed where a command name is
    // expected. Such a row has a null function and is told apart by map_by_name finding a map.
    for (const char* prefix : {"c-x 4 prefix", "c-x prefix", "esc prefix", "help", "kanji-prefix"}) {
        int i = command_index(prefix, false);
        ASSERT_GE(i, 0) << prefix;
        EXPECT_EQ(rows[i].fn, nullptr) << prefix;
        EXPECT_NE(map_by_name(ed, prefix), nullptr) << prefix;
    }
    // The reverse check: a row whose name belongs to no map must have a function, or the name
    // would lead nowhere.
    for (int i = 0; i < n; ++i)
        if (!map_by_name(ed, rows[i].name)) {
            EXPECT_NE(rows[i].fn, nullptr) << rows[i].name;
        }
}

// Reference answer by a linear scan: the exact row, or with `nearest` the
// last row that sorts at or before the name.
int scan_index(const char* name, bool nearest) {
    // Stays -1 when no row matches, or when `nearest` is set and even row 0 sorts after the name.
    int found = -1;
    for (int i = 0; i < command_count(); ++i) {
        int cmp = std::strcmp(command_table()[i].name, name);
        if (cmp == 0) return i;
        // Rows ascend, so each smaller row replaces the one before it and the last one kept is the
        // nearest. For "universal" that is "undo", since "universal-argument" already sorts after
        // it.
        if (cmp < 0 && nearest) found = i;
    }
    return found;
}

TEST(CommandTable, IndexFindsEveryRowAndTheNearestRowBeforeAGap) {
    const CommandRow* rows = command_table();
    int n = command_count();
    // Fixed probes for both ends of the table. "\xff" belongs after the last row because strcmp
    // compares bytes as unsigned char; a search comparing signed chars would put it first.
    std::vector<std::string> probes = {"", "\x01", "a", "zz", "\xff"};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(command_index(rows[i].name, false), i) << rows[i].name;
        EXPECT_EQ(command_index(rows[i].name, true), i) << rows[i].name;
        // 0x01 is the smallest byte a C string can hold, so nothing fits between a row and this
        // probe. "insert\x01" lands between "insert" and "insert-buffer", as '-' is 0x2d.
        probes.push_back(std::string(rows[i].name) + "\x01");  // just after the row
        std::string before = rows[i].name;                     // just before it
        // Lowering the last byte gives a name that sorts before the row: "cd" becomes "cc", whose
        // nearest row is "capitalize-word". back() needs a non-empty string, so a row with an
        // empty name would break this step.
        before.back() = static_cast<char>(before.back() - 1);
        probes.push_back(before);
    }
    // The scan decides what is right for each probe, so it does not matter if an altered name
    // happens to equal another row.
    for (const std::string& p : probes) {
        EXPECT_EQ(command_index(p.c_str(), false), scan_index(p.c_str(), false)) << p;
        EXPECT_EQ(command_index(p.c_str(), true), scan_index(p.c_str(), true)) << p;
    }
    // Names before the first row have no nearest row; after the last, the last row is nearest.
    EXPECT_EQ(command_index("a", true), -1);
    EXPECT_EQ(command_index("", true), -1);
    EXPECT_EQ(command_index("zz", true), n - 1);
    // The lower edge from the other side: a name just past row 0 must give 0, not the -1 that
    // stands for no row.
    EXPECT_EQ(command_index(std::string(rows[0].name).append("\x01").c_str(), true), 0);
}

TEST(CommandTable, FunctionsAndNames) {
    // The CommandFn conversion gives both sides the same pointer type, so the functions' addresses
    // are compared.
    EXPECT_EQ(command_by_name("universal-argument"), CommandFn(universal_argument));
    EXPECT_EQ(command_by_name("self-insert-command"), CommandFn(self_insert_command));
    // The beginning of a name is not enough: lookup by name is exact and does not fall back to the
    // nearest row.
    EXPECT_EQ(command_by_name("universal"), nullptr);
    // This name does have a row, but the row's function is null, so callers cannot tell a prefix
    // map from an unknown name by this result alone.
    EXPECT_EQ(command_by_name("esc prefix"), nullptr);
    EXPECT_STREQ(command_name_of(quoted_insert), "quoted-insert");
    EXPECT_STREQ(command_name_of(keyboard_quit), "keyboard-quit");
    EXPECT_EQ(command_name_of(nullptr), nullptr);
    // rescan is what unbound keys hold in the maps; it has no row and therefore no name.
    EXPECT_EQ(command_name_of(rescan), nullptr);
    const CommandRow* rows = command_table();
    // Going from function to name and back to the same row works only if no two rows share a
    // function. With a shared one, the lookup would return a single name and the other row would
    // fail here.
    for (int i = 0; i < command_count(); ++i)
        if (rows[i].fn) {
            EXPECT_STREQ(command_name_of(rows[i].fn), rows[i].name);
        }
}

// Every command of the editor, and the prefix maps, by name; and nothing else.
TEST(CommandTable, HoldsEveryNameOfTheEditor) {
    // The order matters, since the vectors are compared element by element. It is byte order: "c-x
    // 4 prefix" comes before "c-x prefix" because '4' is below 'p', and "call-last-kbd-macro"
    // follows them because '-' is below 'a'.
    const std::vector<std::string> names = {
        "add-kinsoku-bol-chars", "add-kinsoku-eol-chars", "apropos", "auto-fill-mode", "auto-indent-mode",
        "backward-char", "backward-kill-word", "backward-paragraph", "backward-word", "beginning-of-buffer",
        "beginning-of-line", "blink-matching-paren", "blink-matching-paren-hack", "bsmap-mode",
        "c-indent-command", "c-mode", "c-newline-and-indent", "c-x 4 prefix", "c-x prefix",
        "call-last-kbd-macro", "capitalize-word", "cd", "change-default-fileio-code", "change-display-code",
        "change-fileio-code", "change-input-code", "copy-region-as-kill", "count-lines-page",
        "count-lines-region", "count-matches", "count-non-matches", "define-key", "delete-backward-char",
        "delete-blank-lines", "delete-char", "delete-horizontal-space", "delete-kinsoku-bol-chars",
        "delete-kinsoku-eol-chars", "delete-matching-lines", "delete-non-matching-lines",
        "delete-other-windows", "delete-window", "describe-bindings", "describe-key-briefly",
        "digit-argument", "downcase-region", "downcase-word", "electric-c-brace", "electric-c-semi",
        "electric-c-terminator", "end-kbd-macro", "end-of-buffer", "end-of-line", "enlarge-window",
        "esc prefix", "exchange-point-and-mark", "execute-extended-command", "fill-paragraph", "find-file",
        "find-file-other-window", "find-file-read-only", "forward-char", "forward-paragraph", "forward-word",
        "global-set-key", "global-unset-key", "goto-line", "help", "help-help", "insert", "insert-buffer",
        "insert-file", "insert-with-wrap", "isearch-backward", "isearch-forward", "just-one-space",
        "kanji-prefix", "keyboard-quit", "kill-buffer", "kill-line", "kill-oneline", "kill-paragraph",
        "kill-region", "kill-word", "list-buffers", "list-c-mode-variables", "list-kanji-codes",
        "list-kanji-codes-briefly", "list-kinsoku-chars", "local-set-key", "local-unset-key",
        "make-backup-files", "meta-key-mode", "negative-argument", "newline", "newline-and-indent",
        "next-line", "not-modified", "open-line", "other-window", "overwrite-mode", "prefix-region",
        "previous-line", "pwd", "qe-version", "query-replace", "query-replace-regexp", "quoted-insert",
        "re-search-again", "re-search-backward", "re-search-forward", "recenter", "recover-file", "redraw-display",
        "save-buffer", "save-buffers-kill-vemla", "save-some-buffers", "scroll-down", "scroll-other-window",
        "scroll-up", "search-again", "search-backward", "search-forward", "self-insert-command",
        "set-ambiguous-width", "set-c-argdecl-indent", "set-c-auto-newline", "set-c-brace-imaginary-offset", "set-c-brace-offset",
        "set-c-continued-brace-offset", "set-c-continued-statement-offset", "set-c-indent-level",
        "set-c-label-offset", "set-c-tab-always-indent", "set-case-fold-search", "set-default-fileio-code",
        "set-default-mode", "set-fill-column", "set-fill-prefix", "set-kanji-display-code",
        "set-kanji-expected-code", "set-kanji-fileio-code", "set-kanji-input-code", "set-line-ends", "set-mark-command",
        "set-prefix-string", "set-to-ascii-display", "set-to-ascii-fileio", "set-to-kanji-display",
        "set-to-kanji-fileio", "shrink-window", "split-window-vertically", "start-kbd-macro", "suspend-vemla",
        "switch-to-buffer", "switch-to-buffer-other-window", "toggle-read-only", "transpose-chars",
        "undo", "universal-argument", "upcase-region", "upcase-word", "vemla-version", "what-cursor-position",
        "write-file", "yank",
    };
    // Checks the list above rather than the table, so a name dropped here by accident is reported
    // as such. A new command needs its name in the right place and this count raised.
    ASSERT_EQ(names.size(), 166u);
    std::vector<std::string> table;
    for (int i = 0; i < command_count(); ++i) table.emplace_back(command_table()[i].name);
    EXPECT_EQ(table, names);
}

}  // namespace
}  // namespace qe::test
