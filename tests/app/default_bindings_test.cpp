// The default maps, cell by cell: every bound and unbound key lies in a range
// with the right entry, and every other key falls to the map's default.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "core/editor.h"
#include "core/keymap.h"
#include "terminal/key_names.h"

namespace qe::test {
namespace {

// One key that must be bound, with the key spelled the way key_name writes it.
struct Cell {
    const char* key;
    const char* name;  // a command, or a map name for a prefix key
};

// What one map must hold. A key is in one of three states: bound, unbound but inside a range, or
// named in neither list, in which case it must lie outside the ranges and give the map's fallback.
struct Expected {
    MapId id;
    std::vector<Cell> bound;
    const char* unbound;  // key names separated by spaces
};

// The unbound keys are the holes inside ranges. In the Fundamental map C-c lies between C-b and
// C-d, so it takes up a cell without a command. TAB is in neither list there, so it must be
// outside the ranges and reach the fallback. Moving a key between ranges and gaps changes this
// table even if the key's effect stays the same.
const Expected kExpected[] = {
    {MapId::Fundamental,
     {{"NUL", "set-mark-command"}, {"C-a", "beginning-of-line"}, {"C-b", "backward-char"},
      {"C-d", "delete-char"}, {"C-e", "end-of-line"}, {"C-f", "forward-char"},
      {"C-g", "keyboard-quit"}, {"C-h", "help"}, {"LFD", "newline-and-indent"},
      {"C-k", "kill-line"}, {"C-l", "recenter"}, {"RET", "newline"}, {"C-n", "next-line"},
      {"C-o", "open-line"}, {"C-p", "previous-line"}, {"C-q", "quoted-insert"},
      {"C-r", "isearch-backward"}, {"C-s", "isearch-forward"}, {"C-t", "transpose-chars"},
      {"C-u", "universal-argument"}, {"C-v", "scroll-up"}, {"C-w", "kill-region"},
      {"C-x", "c-x prefix"}, {"C-y", "yank"}, {"C-z", "suspend-vemla"}, {"ESC", "esc prefix"},
      {"C-_", "undo"}, {"DEL", "delete-backward-char"}},
     "C-c C-\\ C-] C-^"},
    {MapId::Fill, {{"SPC", "insert-with-wrap"}}, ""},
    {MapId::Indent, {{"LFD", "newline"}, {"RET", "newline-and-indent"}}, "C-k C-l"},
    {MapId::Blink, {{")", "blink-matching-paren-hack"}}, ""},
    {MapId::Overwrite, {}, ""},
    {MapId::Esc,
     {{"C-g", "keyboard-quit"}, {"C-v", "scroll-other-window"}, {"SPC", "just-one-space"},
      {"%", "query-replace"}, {"-", "negative-argument"}, {"0", "digit-argument"},
      {"1", "digit-argument"}, {"2", "digit-argument"}, {"3", "digit-argument"},
      {"4", "digit-argument"}, {"5", "digit-argument"}, {"6", "digit-argument"},
      {"7", "digit-argument"}, {"8", "digit-argument"}, {"9", "digit-argument"},
      {"<", "beginning-of-buffer"}, {"=", "count-lines-region"}, {">", "end-of-buffer"},
      {"[", "backward-paragraph"}, {"\\", "delete-horizontal-space"}, {"]", "forward-paragraph"},
      {"b", "backward-word"}, {"c", "capitalize-word"}, {"d", "kill-word"}, {"f", "forward-word"},
      {"l", "downcase-word"}, {"q", "fill-paragraph"}, {"r", "search-backward"},
      {"s", "search-forward"}, {"u", "upcase-word"}, {"v", "scroll-down"},
      {"w", "copy-region-as-kill"}, {"x", "execute-extended-command"}, {"~", "not-modified"},
      {"DEL", "backward-kill-word"}},
     ". / : ; ^ _ ` a e m n o p t"},
    {MapId::CtlX,
     {{"C-b", "list-buffers"}, {"C-c", "save-buffers-kill-vemla"}, {"C-f", "find-file"},
      {"C-g", "keyboard-quit"}, {"C-k", "kanji-prefix"}, {"C-l", "downcase-region"},
      {"C-o", "delete-blank-lines"}, {"C-q", "toggle-read-only"}, {"C-r", "find-file-read-only"},
      {"C-s", "save-buffer"}, {"C-u", "upcase-region"}, {"C-w", "write-file"},
      {"C-x", "exchange-point-and-mark"}, {"(", "start-kbd-macro"}, {")", "end-kbd-macro"},
      {".", "set-fill-prefix"}, {"0", "delete-window"}, {"1", "delete-other-windows"},
      {"2", "split-window-vertically"}, {"4", "c-x 4 prefix"}, {"=", "what-cursor-position"},
      {"^", "enlarge-window"}, {"b", "switch-to-buffer"}, {"e", "call-last-kbd-macro"},
      {"f", "set-fill-column"}, {"i", "insert-file"}, {"k", "kill-buffer"},
      {"l", "count-lines-page"}, {"o", "other-window"}, {"s", "save-some-buffers"}, {"u", "undo"}},
     "C-d C-e RET C-n C-p C-t C-v / 3 _ ` a c d g h j m n p q r"},
    {MapId::CtlX4,
     {{"C-f", "find-file-other-window"}, {"C-g", "keyboard-quit"},
      {"b", "switch-to-buffer-other-window"}, {"f", "find-file-other-window"}},
     "c d e"},
    {MapId::Kanji,
     {{"C-g", "keyboard-quit"}, {"C", "list-kanji-codes"}, {"F", "change-default-fileio-code"},
      {"c", "list-kanji-codes-briefly"}, {"d", "change-display-code"}, {"f", "change-fileio-code"},
      {"i", "change-input-code"}},
     "D E e g h"},
    {MapId::Help,
     {{"C-g", "keyboard-quit"}, {"C-h", "help-help"}, {"a", "apropos"}, {"b", "describe-bindings"},
      {"c", "describe-key-briefly"}},
     ""},
    {MapId::C,
     {{"TAB", "c-indent-command"}, {"LFD", "c-newline-and-indent"}, {"RET", "newline"},
      {":", "electric-c-terminator"}, {";", "electric-c-semi"}, {"{", "electric-c-brace"},
      {"}", "electric-c-brace"}},
     "C-k C-l |"},
};

// Inverts key_name by trying the 256 keys in turn, so the table and the editor cannot disagree on
// spelling. If two keys had the same name, the lower one would be returned.
int key_of(const std::string& name) {
    for (int k = 0; k < 256; ++k) {
        char buf[KEY_NAME_SIZE];
        key_name(buf, k);
        if (name == buf) return k;
    }
    // ADD_FAILURE marks the test as failed but does not stop it. The -1 then becomes a cell that
    // the loop over 0 to 255 does not visit, so this report is the only sign of a misspelt key.
    ADD_FAILURE() << "no key named " << name;
    return -1;
}

TEST(DefaultBindings, EveryCellOfEveryMap) {
    Editor ed;
    for (const Expected& e : kExpected) {
        KeyMap* map = mode_map(ed, e.id);
        const char* map_name = map_name_of(ed, map);
        // A missing entry and a null entry mean different things: missing is a key outside the
        // ranges, null is a key inside one with no command.
        std::map<int, const char*> cells;  // key -> name, null for unbound
        for (const Cell& c : e.bound) cells[key_of(c.key)] = c.name;
        std::istringstream unbound(e.unbound);
        // Extraction splits on whitespace, so an empty list adds nothing and the space key has to
        // be written SPC. A key listed both as bound and unbound would end up unbound, as this
        // loop runs second.
        for (std::string k; unbound >> k;) cells[key_of(k)] = nullptr;

        for (int key = 0; key < 256; ++key) {
            // The lookup also leaves its position in ed.keymaps.found, which is read straight
            // away, before another lookup can change it.
            CommandFn fn = keymap_lookup(ed, map, key);
            int found = ed.keymaps.found;
            // The count is tested first because a key past the last range can leave `found` equal
            // to count, where there is no range to read. The base is tested because the range
            // found may start above the key, which means the key falls in a gap.
            bool in_range = found < map->count && map->ranges[found].base <= key;
            auto cell = cells.find(key);
            char name[KEY_NAME_SIZE];
            key_name(name, key);
            SCOPED_TRACE(std::string(map_name) + " " + name);
            if (cell == cells.end()) {
                EXPECT_FALSE(in_range);
                // Outside the ranges the map decides with its single fallback, so a new binding
                // added without a row in the table above shows up here.
                EXPECT_EQ(fn, map->fallback);
                continue;
            }
            // Fatal on purpose: the checks below only make sense for a key that has a cell.
            ASSERT_TRUE(in_range);
            if (!cell->second) {
                // A hole within a range holds rescan, not null; null is kept for prefix keys.
                EXPECT_EQ(fn, CommandFn(rescan));
            } else if (KeyMap* sub = map_by_name(ed, cell->second)) {
                // A prefix key is recognised by its null function, and found_sub_map then gives
                // the map to continue in. It depends on the lookup made above, so no other lookup
                // may come between.
                EXPECT_EQ(fn, nullptr);
                EXPECT_EQ(found_sub_map(ed), sub);
            } else {
                // A command not built in yet stays unbound.
                CommandFn want = command_by_name(cell->second);
                EXPECT_EQ(fn, want ? want : CommandFn(rescan));
            }
        }
        // The maps start full (the overwrite map has room for one range).
        EXPECT_EQ(map->capacity, map->count ? map->count : 1) << map_name;
    }
}

}  // namespace
}  // namespace qe::test
