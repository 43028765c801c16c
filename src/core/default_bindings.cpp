// The default key maps. Each map is given by its ranges and its bindings,
// by name: a command name binds the command (a key whose command is not
// built in stays unbound), a map name makes the key a prefix key into that
// map. Keys of a range without a binding are unbound.
#include <initializer_list>
#include <utility>

#include "core/commands.h"
#include "core/editor.h"
#include "core/keymap.h"

namespace qe {

namespace {

// One key of a map and the name it is bound to. keymaps_init looks the name up at start, first
// among the maps and then among the commands.
struct Binding {
    int key;
    const char* name;
};

// One map as plain data. Both ends of a range are included, and a binding takes effect only when
// its key lies in one of the ranges. The id picks the row the map is stored in; the name is what
// prefix bindings refer to and what help shows, so the two spellings must stay equal.
struct DefaultMap {
    MapId id;
    const char* name;
    std::initializer_list<std::pair<int, int>> ranges;
    std::initializer_list<Binding> bindings;
};

// Keeps the low five bits, which gives the ASCII control code of a letter: C('a') is 0x61 & 0x1f =
// 1 and C('x') is 24.
constexpr int C(char c) { return c & 0x1f; }
constexpr int ESC = 27;
constexpr int DEL = 127;

// A range has room for one sub-map, so two prefix keys must not share a range: in the fundamental
// map 10 to 26 holds C-x (24) and 27 to 31 holds ESC. Keep the ranges of a map ascending and
// apart, since the listing of bindings in help finds a gap by comparing a range's base with the
// end of the one before: key 9, between 8 and 10, is listed as self-insertion.
const DefaultMap kMaps[] = {
    {MapId::Fundamental, "fundamental", {{0, 8}, {10, 26}, {27, 31}, {127, 127}},
     {{0, "set-mark-command"}, {C('a'), "beginning-of-line"}, {C('b'), "backward-char"},
      {C('d'), "delete-char"}, {C('e'), "end-of-line"}, {C('f'), "forward-char"},
      {C('g'), "keyboard-quit"}, {C('h'), "help"}, {C('j'), "newline-and-indent"},
      {C('k'), "kill-line"}, {C('l'), "recenter"}, {C('m'), "newline"}, {C('n'), "next-line"},
      {C('o'), "open-line"}, {C('p'), "previous-line"}, {C('q'), "quoted-insert"},
      {C('r'), "isearch-backward"}, {C('s'), "isearch-forward"}, {C('t'), "transpose-chars"},
      {C('u'), "universal-argument"}, {C('v'), "scroll-up"}, {C('w'), "kill-region"},
      {C('x'), "c-x prefix"}, {C('y'), "yank"}, {C('z'), "suspend-vemla"}, {ESC, "esc prefix"},
      {DEL, "delete-backward-char"}}},
    {MapId::Fill, "fill", {{' ', ' '}}, {{' ', "insert-with-wrap"}}},
    {MapId::Indent, "indent", {{10, 13}}, {{10, "newline"}, {13, "newline-and-indent"}}},
    {MapId::Blink, "blink", {{')', ')'}}, {{')', "blink-matching-paren-hack"}}},
    {MapId::Overwrite, "overwrite", {}, {}},
    {MapId::Esc, "esc prefix",
     {{7, 7}, {22, 22}, {' ', ' '}, {'%', '%'}, {'-', '>'}, {'[', 'f'}, {'l', 'x'}, {'~', DEL}},
     {{C('g'), "keyboard-quit"}, {C('v'), "scroll-other-window"}, {' ', "just-one-space"},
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
      {DEL, "backward-kill-word"}}},
    {MapId::CtlX, "c-x prefix", {{2, 7}, {11, 24}, {'(', ')'}, {'.', '4'}, {'=', '='}, {'^', 's'}},
     {{C('b'), "list-buffers"}, {C('c'), "save-buffers-kill-vemla"}, {C('f'), "find-file"},
      {C('g'), "keyboard-quit"}, {C('k'), "kanji-prefix"}, {C('l'), "downcase-region"},
      {C('o'), "delete-blank-lines"}, {C('q'), "toggle-read-only"}, {C('r'), "find-file-read-only"},
      {C('s'), "save-buffer"}, {C('u'), "upcase-region"}, {C('w'), "write-file"},
      {C('x'), "exchange-point-and-mark"}, {'(', "start-kbd-macro"}, {')', "end-kbd-macro"},
      {'.', "set-fill-prefix"}, {'0', "delete-window"}, {'1', "delete-other-windows"},
      {'2', "split-window-vertically"}, {'4', "c-x 4 prefix"}, {'=', "what-cursor-position"},
      {'^', "enlarge-window"}, {'b', "switch-to-buffer"}, {'e', "call-last-kbd-macro"},
      {'f', "set-fill-column"}, {'i', "insert-file"}, {'k', "kill-buffer"},
      {'l', "count-lines-page"}, {'o', "other-window"}, {'s', "save-some-buffers"}}},
    {MapId::CtlX4, "c-x 4 prefix", {{6, 7}, {'b', 'f'}},
     {{C('f'), "find-file-other-window"}, {C('g'), "keyboard-quit"},
      {'b', "switch-to-buffer-other-window"}, {'f', "find-file-other-window"}}},
    {MapId::Kanji, "kanji-prefix", {{7, 7}, {'C', 'F'}, {'c', 'i'}},
     {{C('g'), "keyboard-quit"}, {'C', "list-kanji-codes"}, {'F', "change-default-fileio-code"},
      {'c', "list-kanji-codes-briefly"}, {'d', "change-display-code"}, {'f', "change-fileio-code"},
      {'i', "change-input-code"}}},
    {MapId::Help, "help", {{7, 8}, {'a', 'c'}},
     {{C('g'), "keyboard-quit"}, {C('h'), "help-help"}, {'a', "apropos"},
      {'b', "describe-bindings"}, {'c', "describe-key-briefly"}}},
    {MapId::C, "C", {{9, 13}, {':', ';'}, {'{', '}'}},
     {{9, "c-indent-command"}, {10, "c-newline-and-indent"}, {13, "newline"},
      {':', "electric-c-terminator"}, {';', "electric-c-semi"}, {'{', "electric-c-brace"},
      {'}', "electric-c-brace"}}},
};

}  // namespace

void keymaps_init(Editor& ed) {
    KeyMapState& ks = ed.keymaps;
    // First the empty maps, so that prefix bindings can name any of them.
    for (const DefaultMap& def : kMaps) {
        // A map without ranges, such as overwrite, still asks for room for one.
        int capacity = def.ranges.size() ? static_cast<int>(def.ranges.size()) : 1;
        // The fallback serves keys outside the ranges. In the fundamental map 'a' (97) lies in
        // none and inserts itself; the other maps give rescan, the mark for a key that a map does
        // not bind.
        CommandFn fallback = def.id == MapId::Fundamental ? self_insert_command : rescan;
        KeyMap* map = keymap_new(ed, capacity, fallback);
        for (auto [base, top] : def.ranges) {
            // count ends at the number of ranges, which is at most the capacity asked for above.
            KeyRange& r = map->ranges[map->count++];
            r.base = static_cast<int16_t>(base);
            r.top = static_cast<int16_t>(top);
            // One entry per key with both ends counted, so 10 to 26 gives 17. They start as rescan
            // and not as null, because a null entry marks a prefix key.
            r.entries.assign(static_cast<std::size_t>(top - base + 1), rescan);
        }
        ks.rows[static_cast<int>(def.id)] = ModeRow{map, def.name};
    }
    for (const DefaultMap& def : kMaps) {
        KeyMap* map = ks.rows[static_cast<int>(def.id)].map;
        for (const Binding& b : def.bindings) {
            KeyRange* r = nullptr;
            for (int i = 0; i < map->count; ++i)
                if (map->ranges[i].base <= b.key && b.key <= map->ranges[i].top) r = &map->ranges[i];
            if (!r) continue;
            // Entries are counted from the base of the range: C-x (24) in 10 to 26 is entry 14.
            CommandFn& entry = r->entries[static_cast<std::size_t>(b.key - r->base)];
            // Maps are tried first, so a name that is both a map's and a command's makes a prefix
            // key.
            if (KeyMap* sub = map_by_name(ed, b.name)) {
                // The null entry tells lookups to go on in sub. Since sub belongs to the whole
                // range, a second prefix key in it would replace the map of the first.
                entry = nullptr;
                r->sub = sub;
            } else if (CommandFn fn = command_by_name(b.name)) {
                entry = fn;
            }
        }
    }
}

}  // namespace qe
