// Key maps, the mode and key-map table and the command table.
//
// A key map is a sorted list of non-overlapping key ranges and a default
// function for keys of no range. A null entry marks a prefix key whose
// sequence continues in the range's sub-map (so a range holds at most one
// prefix key); an entry equal to the rescan function marks a key this map
// does not bind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/defs.h"

namespace qe {

struct KeyMap;

struct KeyRange {
    int16_t base = 0;
    int16_t top = 0;
    std::vector<CommandFn> entries;  // top - base + 1
    KeyMap* sub = nullptr;
};

struct KeyMap {
    int16_t count = 0;      // ranges in use
    int16_t capacity = 0;   // ranges the record has room for
    CommandFn fallback = nullptr;  // the default function
    std::unique_ptr<KeyRange[]> ranges;
};

// One row of the mode and key-map table.
struct ModeRow {
    KeyMap* map;
    const char* name;
};

enum class MapId : int {
    Fundamental, Fill, Indent, Blink, Overwrite,
    Esc, CtlX, CtlX4, Kanji, Help, C,
};
inline constexpr int MAP_ROWS = 11;

struct CommandRow {
    CommandFn fn;  // null for the names of the prefix maps
    const char* name;
};

// The command table, sorted by name in byte order. The program's assembly
// gives it (app/command_table.cpp): the core knows commands only from it.
const CommandRow* command_table();
int command_count();

int command_index(const char* name, bool nearest);
CommandFn command_by_name(const char* name);
const char* command_name_of(CommandFn fn);

// State of the key maps: the table rows, the maps they own and the range at
// which the last lookup stopped.
struct KeyMapState {
    ModeRow rows[MAP_ROWS] = {};
    std::vector<std::unique_ptr<KeyMap>> pool;  // every map made, also those no key leads to any more
    KeyMap* found_map = nullptr;
    int found = 0;  // index of the found range in found_map
};

CommandFn keymap_lookup(Editor& ed, KeyMap* map, KeyCode key);
int keymap_bind(Editor& ed, KeyMap* map, KeyCode key, CommandFn fn, KeyMap* sub);
KeyMap* keymap_new(Editor& ed, int capacity, CommandFn fallback);
KeyMap* found_sub_map(const Editor& ed);  // sub-map of the found range

KeyMap* map_by_name(Editor& ed, const char* name);
ModeRow* map_row_by_name(Editor& ed, const char* name);
const char* map_name_of(const Editor& ed, const KeyMap* map);
KeyMap* mode_map(Editor& ed, MapId id);
ModeRow* mode_row(Editor& ed, MapId id);
// The map of the current buffer's top mode, where a key sequence is looked up first.
KeyMap* top_mode_map(Editor& ed);

// The default function of every map but fundamental: runs what
// rescan_lookup finds, or gives ABORT when no mode binds the sequence.
int rescan(Editor& ed, int flags, int count);

// Reads keys with `next` into the current key sequence, starting in `map`
// and following prefix keys into their sub-maps, until one names a function.
CommandFn read_keys_from(Editor& ed, KeyMap* map, KeyCode (*next)(Editor&));

// The command the rescan function would run for the current key sequence:
// the lower-case retry and the lower modes, reading further keys with `next`
// where the sequence is a prefix. Null when no mode binds it.
CommandFn rescan_lookup(Editor& ed, KeyCode (*next)(Editor&));

}  // namespace qe
