// The default key maps. Each map is given by its ranges and its bindings,
// by name: a command name binds the command (a key whose command is not
// built in stays unbound), a map name makes the key a prefix key into that
// map. Keys of a range without a binding are unbound.
#include "app/default_bindings.h"

#include <initializer_list>
#include <utility>

#include "core/commands.h"
#include "core/editor.h"
#include "core/keymap.h"

namespace qe {

namespace {

// The name is resolved only when keymaps_init runs, first as a map and then as a command, so a
// misspelt one compiles and leaves its key unbound.
struct Binding {
    int key;
    const char* name;
};

// The lists only point at their elements. Those elements live as long as kMaps because the table
// is brace-initialised at namespace scope; a list assigned to a member later would dangle.
struct DefaultMap {
    MapId id;
    const char* name;
    // Both ends are inclusive. In the fundamental map {0, 8} and {10, 26} leave out 9, so a tab
    // gets the map's default and inserts itself.
    std::initializer_list<std::pair<int, int>> ranges;
    std::initializer_list<Binding> bindings;
};

// The order of the maps is free, since each is stored under its id. Within a map the ranges must
// not overlap, must cover every bound key, and may hold one prefix key each.
const DefaultMap kMaps[] = {
    {MapId::Fundamental, "fundamental", {{0, 8}, {10, 26}, {27, 31}, {127, 127}, {KEY_FUNCTION, KEY_PASTE}},
     {{0, "set-mark-command"}, {ctrl('a'), "beginning-of-line"}, {ctrl('b'), "backward-char"},
      {ctrl('d'), "delete-char"}, {ctrl('e'), "end-of-line"}, {ctrl('f'), "forward-char"},
      {ctrl('g'), "keyboard-quit"}, {ctrl('h'), "help"}, {ctrl('j'), "newline-and-indent"},
      {ctrl('k'), "kill-line"}, {ctrl('l'), "recenter"}, {ctrl('m'), "newline"}, {ctrl('n'), "next-line"},
      {ctrl('o'), "open-line"}, {ctrl('p'), "previous-line"}, {ctrl('q'), "quoted-insert"},
      {ctrl('r'), "isearch-backward"}, {ctrl('s'), "isearch-forward"}, {ctrl('t'), "transpose-chars"},
      {ctrl('u'), "universal-argument"}, {ctrl('v'), "scroll-up"}, {ctrl('w'), "kill-region"},
      {ctrl('x'), "c-x prefix"}, {ctrl('y'), "yank"}, {ctrl('z'), "suspend-vemla"}, {KEY_ESC, "esc prefix"},
      {ctrl('_'), "undo"}, {KEY_DEL, "delete-backward-char"},
      // Every function key lies in this range, so none falls to the map's
      // default and inserts a byte; those without a binding are unbound.
      {KEY_UP, "previous-line"}, {KEY_DOWN, "next-line"}, {KEY_LEFT, "backward-char"},
      {KEY_RIGHT, "forward-char"}, {KEY_HOME, "beginning-of-line"}, {KEY_END, "end-of-line"},
      {KEY_PRIOR, "scroll-down"}, {KEY_NEXT, "scroll-up"}, {KEY_DELETE, "delete-char"},
      {KEY_INSERT, "overwrite-mode"}}},
    {MapId::Fill, "fill", {{' ', ' '}}, {{' ', "insert-with-wrap"}}},
    {MapId::Indent, "indent", {{10, 13}}, {{10, "newline"}, {13, "newline-and-indent"}}},
    {MapId::Blink, "blink", {{')', ')'}}, {{')', "blink-matching-paren-hack"}}},
    {MapId::Overwrite, "overwrite", {}, {}},
    {MapId::Esc, "esc prefix",
     {{7, 7}, {22, 22}, {' ', ' '}, {'%', '%'}, {'-', '>'}, {'[', 'f'}, {'l', 'x'}, {'~', KEY_DEL}},
     {{ctrl('g'), "keyboard-quit"}, {ctrl('v'), "scroll-other-window"}, {' ', "just-one-space"},
      {'%', "query-replace"}, {'-', "negative-argument"}, {'0', "digit-argument"},
      {'1', "digit-argument"}, {'2', "digit-argument"}, {'3', "digit-argument"},
      {'4', "digit-argument"}, {'5', "digit-argument"}, {'6', "digit-argument"},
      {'7', "digit-argument"}, {'8', "digit-argument"}, {'9', "digit-argument"},
      {'<', "beginning-of-buffer"}, {'=', "count-lines-region"}, {'>', "end-of-buffer"},
      {'[', "backward-paragraph"}, {'\\', "delete-horizontal-space"}, {']', "forward-paragraph"},
      {'b', "backward-word"}, {'c', "capitalize-word"}, {'d', "kill-word"}, {'f', "forward-word"},
      {'l', "downcase-word"}, {'q', "fill-paragraph"}, {'r', "search-backward"},
      {'s', "search-forward"}, {'u', "upcase-word"}, {'v', "scroll-down"},
      {'w', "copy-region-as-kill"}, {'x', "execute-extended-command"}, {'~', "not-modified"},
      {KEY_DEL, "backward-kill-word"}}},
    {MapId::CtlX, "c-x prefix", {{2, 7}, {11, 24}, {'(', ')'}, {'.', '4'}, {'=', '='}, {'^', 's'}, {'u', 'u'}},
     {{ctrl('b'), "list-buffers"}, {ctrl('c'), "save-buffers-kill-vemla"}, {ctrl('f'), "find-file"},
      {ctrl('g'), "keyboard-quit"}, {ctrl('k'), "kanji-prefix"}, {ctrl('l'), "downcase-region"},
      {ctrl('o'), "delete-blank-lines"}, {ctrl('q'), "toggle-read-only"}, {ctrl('r'), "find-file-read-only"},
      {ctrl('s'), "save-buffer"}, {ctrl('u'), "upcase-region"}, {ctrl('w'), "write-file"},
      {ctrl('x'), "exchange-point-and-mark"}, {'(', "start-kbd-macro"}, {')', "end-kbd-macro"},
      {'.', "set-fill-prefix"}, {'0', "delete-window"}, {'1', "delete-other-windows"},
      {'2', "split-window-vertically"}, {'4', "c-x 4 prefix"}, {'=', "what-cursor-position"},
      {'^', "enlarge-window"}, {'b', "switch-to-buffer"}, {'e', "call-last-kbd-macro"},
      {'f', "set-fill-column"}, {'i', "insert-file"}, {'k', "kill-buffer"},
      {'l', "count-lines-page"}, {'o', "other-window"}, {'s', "save-some-buffers"}, {'u', "undo"}}},
    {MapId::CtlX4, "c-x 4 prefix", {{6, 7}, {'b', 'f'}},
     {{ctrl('f'), "find-file-other-window"}, {ctrl('g'), "keyboard-quit"},
      {'b', "switch-to-buffer-other-window"}, {'f', "find-file-other-window"}}},
    {MapId::Kanji, "kanji-prefix", {{7, 7}, {'C', 'F'}, {'c', 'i'}},
     {{ctrl('g'), "keyboard-quit"}, {'C', "list-kanji-codes"}, {'F', "change-default-fileio-code"},
      {'c', "list-kanji-codes-briefly"}, {'d', "change-display-code"}, {'f', "change-fileio-code"},
      {'i', "change-input-code"}}},
    {MapId::Help, "help", {{7, 8}, {'a', 'c'}},
     {{ctrl('g'), "keyboard-quit"}, {ctrl('h'), "help-help"}, {'a', "apropos"},
      {'b', "describe-bindings"}, {'c', "describe-key-briefly"}}},
    {MapId::C, "C", {{9, 13}, {':', ';'}, {'{', '}'}},
     {{9, "c-indent-command"}, {10, "c-newline-and-indent"}, {13, "newline"},
      {':', "electric-c-terminator"}, {';', "electric-c-semi"}, {'{', "electric-c-brace"},
      {'}', "electric-c-brace"}}},
};

}  // namespace

// Works in two passes over kMaps: the first makes every map with its ranges unbound, the second
// fills in the bindings. The Editor constructor takes its default mode from the fundamental row,
// so this has to run before that.
void keymaps_init(Editor& ed) {
    KeyMapState& ks = ed.keymaps;
    // First the empty maps, so that prefix bindings can name any of them.
    for (const DefaultMap& def : kMaps) {
        // The overwrite map has no ranges and still asks for room for one. The other maps get
        // exactly as many as they list, which is what the loop below fills.
        int capacity = def.ranges.size() ? static_cast<int>(def.ranges.size()) : 1;
        // The default for keys outside the ranges: only the fundamental map inserts them, while
        // the others give the same rescan that marks an unbound key inside a range.
        CommandFn fallback = def.id == MapId::Fundamental ? self_insert_command : rescan;
        KeyMap* map = keymap_new(ed, capacity, fallback);
        for (auto [base, top] : def.ranges) {
            KeyRange& r = map->ranges[map->count++];
            // The bounds are stored in 16 bits, so a key code must not exceed 32767.
            r.base = static_cast<int16_t>(base);
            r.top = static_cast<int16_t>(top);
            // One entry for each key, both ends counted: {27, 31} gets 31 - 27 + 1 = 5 entries.
            // Keys 28 to 30, which have no binding, keep this rescan.
            r.entries.assign(static_cast<std::size_t>(top - base + 1), rescan);
        }
        ks.rows[static_cast<int>(def.id)] = ModeRow{map, def.name};
    }
    // A separate pass, because a map may name one that comes later in the table: the fundamental
    // map is first and binds a key to "help", which is near the end.
    for (const DefaultMap& def : kMaps) {
        KeyMap* map = ks.rows[static_cast<int>(def.id)].map;
        for (const Binding& b : def.bindings) {
            KeyRange* r = nullptr;
            // The search does not stop at a match, so with overlapping ranges the last would win.
            for (int i = 0; i < map->count; ++i)
                if (map->ranges[i].base <= b.key && b.key <= map->ranges[i].top) r = &map->ranges[i];
            // A binding outside every range is dropped without a message; a new key may need its
            // range widened first.
            if (!r) continue;
            // A reference, so the assignments below change the map itself. For '5' in the esc map
            // the range starts at '-', giving entry 53 - 45 = 8.
            CommandFn& entry = r->entries[static_cast<std::size_t>(b.key - r->base)];
            // Map names are tried first, since the prefix maps also have rows in the command
            // table, with null functions.
            if (KeyMap* sub = map_by_name(ed, b.name)) {
                entry = nullptr;
                // The submap belongs to the range and not to the key, so a second prefix key in
                // one range would redirect the first. This is why 10..26, with C-x (24), and
                // 27..31, with ESC (27), cannot be joined although they are adjacent.
                r->sub = sub;
            } else if (CommandFn fn = command_by_name(b.name)) {
                entry = fn;
            }
        }
    }
}

}  // namespace qe
