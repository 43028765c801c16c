/*
 * Turns key sequences into commands and changes the bindings that decide this. A lookup leaves the
 * range where it stopped in ed.keymaps; following a prefix key and binding a key both continue
 * from there, so no other lookup may come in between. When a map yields rescan, the recorded
 * sequence is tried again with its last letter in lower case and then in the modes below. Maps
 * belong to a pool in the editor state and are passed around as plain pointers.
 */
#include "core/keymap.h"

#include <cstring>
#include <new>

#include "codecs/chars.h"
#include "core/editor.h"
#include "core/keyboard.h"
#include "core/macro.h"
#include "display/echo.h"

namespace qe {

KeyMap* keymap_new(Editor& ed, int capacity, CommandFn fallback) {
    auto map = std::make_unique<KeyMap>();
    map->capacity = static_cast<int16_t>(capacity);
    map->fallback = fallback;
    map->ranges = std::make_unique<KeyRange[]>(static_cast<std::size_t>(capacity));
    KeyMap* raw = map.get();
    ed.keymaps.pool.push_back(std::move(map));
    return raw;
}

// For a key in a gap, found is the range above it, where a new range would go; above all ranges it
// equals count. With ranges 1-5 and 10-12, key 7 stops at index 1 and gets the fallback.
CommandFn keymap_lookup(Editor& ed, KeyMap* map, KeyCode key) {
    int i = 0;
    while (i < map->count && map->ranges[i].top < key) ++i;
    ed.keymaps.found_map = map;
    ed.keymaps.found = i;
    if (i < map->count && map->ranges[i].base <= key) return map->ranges[i].entries[key - map->ranges[i].base];
    return map->fallback;
}

// Meaningful only right after a lookup that returned null; after a fallback, found may be a
// neighbouring range whose sub-map does not concern the key.
KeyMap* found_sub_map(const Editor& ed) {
    const KeyMapState& ks = ed.keymaps;
    if (!ks.found_map || ks.found >= ks.found_map->count) return nullptr;
    return ks.found_map->ranges[ks.found].sub;
}

namespace {

// Makes room for one more range. The record keeps its identity, so every
// reference to it stays valid; the room grows by three ranges.
void keymap_make_room(KeyMap* map) {
    if (map->count < map->capacity) return;
    int capacity = map->capacity + 3;
    // Allocated before the old array is touched, so a failure leaves the map as it was.
    auto ranges = std::make_unique<KeyRange[]>(static_cast<std::size_t>(capacity));
    for (int i = 0; i < map->count; ++i) ranges[i] = std::move(map->ranges[i]);
    map->ranges = std::move(ranges);
    map->capacity = static_cast<int16_t>(capacity);
}

// Needs a free slot. Moves from the top down so that no range is overwritten before it has moved.
void insert_range(KeyMap* map, int at, KeyRange&& range) {
    for (int i = map->count; i > at; --i) map->ranges[i] = std::move(map->ranges[i - 1]);
    map->ranges[at] = std::move(range);
    ++map->count;
}

int keymap_bind_unguarded(Editor& ed, KeyMap* map, KeyCode key, CommandFn fn, KeyMap* sub) {
    CommandFn old = keymap_lookup(ed, map, key);
    int at = ed.keymaps.found;
    auto prefix_map = [&]() { return sub ? sub : keymap_new(ed, 4, rescan); };

    if (at < map->count && map->ranges[at].base <= key) {
        KeyRange* r = &map->ranges[at];
        int index = key - r->base;
        // A prefix key bound again without a given sub-map keeps the one it has.
        if (old == fn && (fn || !sub || r->sub == sub)) return TRUE;
        KeyMap* new_sub = fn ? nullptr : prefix_map();  // before anything changes
        if (!fn && r->sub && old) {
            // Another key of this range is already a prefix key: split.
            bool prefix_below = false;
            // Two prefix keys need separate ranges, as a range has one sub pointer. With range
            // 1-10 and a prefix at 3, binding 7 gives 1-6 with the old sub-map and 7-10 with the
            // new. With the prefix at 7, binding 3 gives 1-3 with the new one and 4-10 with the
            // old.
            for (int i = 0; i < index; ++i) prefix_below = prefix_below || !r->entries[i];
            int split = prefix_below ? key : key + 1;  // first key of the upper part
            keymap_make_room(map);
            r = &map->ranges[at];
            KeyRange upper;
            upper.base = static_cast<int16_t>(split);
            upper.top = r->top;
            upper.entries.assign(r->entries.begin() + (split - r->base), r->entries.end());
            r->entries.resize(static_cast<std::size_t>(split - r->base));
            r->top = static_cast<int16_t>(split - 1);
            if (prefix_below) {
                upper.sub = new_sub;
                upper.entries[0] = nullptr;
            } else {
                upper.sub = r->sub;
                r->sub = new_sub;
                r->entries[static_cast<std::size_t>(index)] = nullptr;
            }
            insert_range(map, at + 1, std::move(upper));
            return TRUE;
        }
        // The range's only prefix key is being rebound. A sub left set would be taken for another
        // prefix key by later bindings.
        if (!old) r->sub = nullptr;
        r->entries[static_cast<std::size_t>(index)] = fn;
        if (!fn) r->sub = new_sub;
        return TRUE;
    }

    // The key lies in no range: extend a close neighbour or add a range.
    KeyMap* new_sub = fn ? nullptr : prefix_map();
    int below = at - 1;
    // 1000 rules a neighbour out: there is none, or it already has a sub-map and the new key is a
    // prefix too.
    int gap_below = (below >= 0 && (fn || !map->ranges[below].sub)) ? key - map->ranges[below].top : 1000;
    int gap_above = (at < map->count && (fn || !map->ranges[at].sub)) ? map->ranges[at].base - key : 1000;
    if (gap_below < 5 && gap_below <= gap_above) {
        KeyRange& r = map->ranges[below];
        // Keys in between get the fallback and so behave as before: for range 10-12 and key 15,
        // the entries grow from 3 to 6 with 13 and 14 as filler.
        r.entries.resize(static_cast<std::size_t>(key - r.base + 1), map->fallback);
        r.top = static_cast<int16_t>(key);
        r.entries.back() = fn;
        if (!fn) r.sub = new_sub;
    } else if (gap_above > 4) {
        keymap_make_room(map);
        KeyRange r;
        r.base = r.top = static_cast<int16_t>(key);
        r.entries.assign(1, fn);
        if (!fn) r.sub = new_sub;
        insert_range(map, at, std::move(r));
    } else {
        KeyRange& r = map->ranges[at];
        r.entries.insert(r.entries.begin(), static_cast<std::size_t>(r.base - key), map->fallback);
        r.base = static_cast<int16_t>(key);
        r.entries.front() = fn;
        if (!fn) r.sub = new_sub;
    }
    return TRUE;
}

}  // namespace

// Binding allocates ranges and maps; running out of memory leaves the map
// usable and reports it instead of letting the failure leave the command.
int keymap_bind(Editor& ed, KeyMap* map, KeyCode key, CommandFn fn, KeyMap* sub) {
    try {
        return keymap_bind_unguarded(ed, map, key, fn, sub);
    } catch (const std::bad_alloc&) {
        echo_print(ed, "Out of memory");
        return FALSE;
    }
}

ModeRow* map_row_by_name(Editor& ed, const char* name) {
    for (ModeRow& row : ed.keymaps.rows)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

KeyMap* map_by_name(Editor& ed, const char* name) {
    ModeRow* row = map_row_by_name(ed, name);
    return row ? row->map : nullptr;
}

const char* map_name_of(const Editor& ed, const KeyMap* map) {
    for (const ModeRow& row : ed.keymaps.rows)
        if (row.map == map) return row.name;
    return nullptr;
}

ModeRow* mode_row(Editor& ed, MapId id) { return &ed.keymaps.rows[static_cast<int>(id)]; }
KeyMap* mode_map(Editor& ed, MapId id) { return mode_row(ed, id)->map; }

namespace {

KeyMap* buffer_mode_map(Editor& ed, int m) { return ed.cb()->modes[m]->map; }

}  // namespace

KeyMap* top_mode_map(Editor& ed) { return buffer_mode_map(ed, ed.cb()->top_mode); }

// Each key is recorded before its lookup, so rescan_lookup can walk the whole sequence again.
CommandFn read_keys_from(Editor& ed, KeyMap* map, KeyCode (*next)(Editor&)) {
    for (;;) {
        KeyCode k = next(ed);
        key_sequence_add(ed, k);
        CommandFn fn = keymap_lookup(ed, map, k);
        if (fn) return fn;
        map = found_sub_map(ed);
    }
}

namespace {

// Walks the first n keys of the current key sequence from `map` through
// prefix keys. Returns the function of the first key that is not a prefix
// key, with `at` its index; null when all n are prefix keys, with `map`
// then the map the last of them leads into.
CommandFn walk_keys(Editor& ed, KeyMap*& map, int n, int& at) {
    for (at = 0; at < n; ++at) {
        if (CommandFn fn = keymap_lookup(ed, map, ed.core.keys[at])) return fn;
        map = found_sub_map(ed);
    }
    return nullptr;
}

}  // namespace

CommandFn rescan_lookup(Editor& ed, KeyCode (*next)(Editor&)) {
    // Goes from the top mode down to index 0. The top mode gets only the lower-case retry; the
    // modes below are tried with the exact sequence first.
    int m = ed.cb()->top_mode;
    int at;
    for (;;) {
        int n = ed.core.key_count;
        // Upper-case letters after a prefix fall back to their lower-case binding.
        if (n >= 2 && chars::is_upper(ed.core.keys[n - 1])) {
            KeyMap* map = buffer_mode_map(ed, m);
            if (!walk_keys(ed, map, n - 1, at)) {
                // Only the lookup uses the lower-case code, 'F' 0x46 becoming 'f' 0x66; the
                // recorded key stays as typed.
                CommandFn fn = keymap_lookup(ed, map, ed.core.keys[n - 1] + 0x20);
                if (!fn) fn = read_keys_from(ed, found_sub_map(ed), next);
                if (fn != rescan) return fn;
            }
        }
        if (--m < 0) return nullptr;
        // The retry may have read more keys before ending in rescan, so the count is taken again.
        n = ed.core.key_count;
        KeyMap* map = buffer_mode_map(ed, m);
        // With three keys, a function found at index 1 would leave the third key unused, so only
        // one at index 2 counts.
        CommandFn fn = walk_keys(ed, map, n, at);
        if (!fn) fn = read_keys_from(ed, map, next);
        else if (at < n - 1) continue;  // this mode binds a shorter prefix
        if (fn == rescan) continue;
        return fn;
    }
}

int rescan(Editor& ed, int flags, int count) {
    CommandFn fn = rescan_lookup(ed, read_key);
    if (!fn) return ABORT;
    // Puts the command found in place of the last recorded entry, so that replay calls it without
    // searching by keys.
    if (ed.macro.defining) macro_replace_last(ed, fn);
    return fn(ed, flags, count);
}

// Builds the index from its highest bit down, keeping a bit while the row there does not sort
// after name. With 5 rows the bits are 4, 2 and 1, and candidates past row 4 are skipped. With
// nearest, the last row before name will do; a name before the first row gives -1.
int command_index(const char* name, bool nearest) {
    const CommandRow* rows = command_table();
    int count = command_count();
    int top = 1;
    while (top * 2 < count) top *= 2;
    int index = 0;
    for (int bit = top; bit > 0; bit >>= 1) {
        int candidate = index | bit;
        if (candidate >= count) continue;
        if (std::strcmp(rows[candidate].name, name) <= 0) index = candidate;
    }
    int cmp = std::strcmp(rows[index].name, name);
    if (cmp == 0) return index;
    if (nearest && cmp < 0) return index;
    return -1;
}

CommandFn command_by_name(const char* name) {
    int i = command_index(name, false);
    return i < 0 ? nullptr : command_table()[i].fn;
}

// Rows of prefix maps have a null function, so null must not be searched for.
const char* command_name_of(CommandFn fn) {
    if (!fn) return nullptr;
    const CommandRow* rows = command_table();
    for (int i = 0; i < command_count(); ++i)
        if (rows[i].fn == fn) return rows[i].name;
    return nullptr;
}

}  // namespace qe
