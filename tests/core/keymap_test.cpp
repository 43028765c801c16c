// Key map lookup and binding on small hand-built maps, and the mode and
// key-map table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "core/editor.h"
#include "core/keymap.h"

namespace qe::test {
namespace {

int cmd_a(Editor&, int, int) { return TRUE; }
int cmd_b(Editor&, int, int) { return TRUE; }
int cmd_default(Editor&, int, int) { return TRUE; }

// A map with the given ranges, every entry cmd_a, room for `capacity`.
KeyMap* make_map(Editor& ed, std::vector<std::pair<int, int>> ranges, int capacity) {
    KeyMap* map = keymap_new(ed, capacity, cmd_default);
    for (auto [base, top] : ranges) {
        KeyRange& r = map->ranges[map->count++];
        r.base = static_cast<int16_t>(base);
        r.top = static_cast<int16_t>(top);
        r.entries.assign(static_cast<std::size_t>(top - base + 1), cmd_a);
    }
    return map;
}

// The ranges as text, e.g. "10-12 30-31/4" (the number after "/" is the capacity).
std::string layout(const KeyMap* map) {
    std::string s;
    for (int i = 0; i < map->count; ++i) {
        const KeyRange& r = map->ranges[i];
        if (i) s += ' ';
        s += std::to_string(r.base) + '-' + std::to_string(r.top);
        EXPECT_EQ(r.entries.size(), static_cast<std::size_t>(r.top - r.base + 1)) << s;
    }
    return s + '/' + std::to_string(map->capacity);
}

const KeyRange* range_of(const KeyMap* map, int key) {
    for (int i = 0; i < map->count; ++i)
        if (map->ranges[i].base <= key && key <= map->ranges[i].top) return &map->ranges[i];
    return nullptr;
}

CommandFn entry(const KeyMap* map, int key) {
    const KeyRange* r = range_of(map, key);
    return r ? r->entries[static_cast<std::size_t>(key - r->base)] : nullptr;
}

TEST(KeymapLookup, InsideARangeInAGapAndAboveEveryRange) {
    Editor ed;
    KeyMap* map = make_map(ed, {{10, 12}, {30, 31}}, 2);
    map->ranges[0].entries[1] = cmd_b;
    struct Case {
        int key;
        CommandFn fn;
        int found;
    } cases[] = {
        {5, cmd_default, 0}, {10, cmd_a, 0}, {11, cmd_b, 0}, {12, cmd_a, 0},
        {13, cmd_default, 1}, {29, cmd_default, 1}, {31, cmd_a, 1}, {32, cmd_default, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keymap_lookup(ed, map, c.key), c.fn) << c.key;
        EXPECT_EQ(ed.keymaps.found_map, map);
        EXPECT_EQ(ed.keymaps.found, c.found) << c.key;
    }
}

// Binding a command to a key of no range, on the map 10-12 30-31 with room
// to spare: which range grows, or where a new one-key range goes.
TEST(KeymapBind, KeyInAGapExtendsANearRangeOrAddsOne) {
    struct Case {
        int key;
        const char* after;
    } cases[] = {
        {13, "10-13 30-31/4"},        // gap 1 above: extends the range below
        {16, "10-16 30-31/4"},        // gap 4 below, 14 above
        {17, "10-12 17-17 30-31/4"},  // gap 5 below, 13 above: a range of its own
        {26, "10-12 26-31/4"},        // gap 4 above: the range above grows down
        {9, "9-12 30-31/4"},          // below every range, gap 1
        {5, "5-5 10-12 30-31/4"},     // below every range, gap 5
        {41, "10-12 30-31 41-41/4"},  // 10 above every range
        {35, "10-12 30-35/4"},
    };
    for (const Case& c : cases) {
        Editor ed;
        KeyMap* map = make_map(ed, {{10, 12}, {30, 31}}, 4);
        keymap_lookup(ed, map, c.key);
        EXPECT_EQ(keymap_bind(ed, map, c.key, cmd_b, nullptr), TRUE);
        EXPECT_EQ(layout(map), c.after) << c.key;
        EXPECT_EQ(keymap_lookup(ed, map, c.key), cmd_b) << c.key;
        EXPECT_EQ(map->ranges[0].sub, nullptr);
    }
}

TEST(KeymapBind, EqualGapsExtendTheRangeBelowAndSkippedKeysGetTheDefault) {
    Editor ed;
    KeyMap* map = make_map(ed, {{10, 12}, {18, 20}}, 2);
    keymap_bind(ed, map, 15, cmd_b, nullptr);
    EXPECT_EQ(layout(map), "10-15 18-20/2");
    EXPECT_EQ(entry(map, 13), cmd_default);
    EXPECT_EQ(entry(map, 14), cmd_default);
    EXPECT_EQ(entry(map, 15), cmd_b);

    keymap_bind(ed, map, 16, cmd_b, nullptr);  // gap 1 each way
    EXPECT_EQ(layout(map), "10-16 18-20/2");
    keymap_bind(ed, map, 23, cmd_b, nullptr);
    EXPECT_EQ(layout(map), "10-16 18-23/2");
    EXPECT_EQ(entry(map, 21), cmd_default);
}

// A range holds one prefix key: a new prefix key does not join a neighbour
// that has a sub-map, while a command does.
TEST(KeymapBind, GapRulesSkipNeighboursWithASubMapForPrefixKeys) {
    Editor ed;
    KeyMap* other = make_map(ed, {}, 1);
    KeyMap* map = make_map(ed, {{10, 12}, {16, 18}}, 5);
    map->ranges[0].entries[0] = nullptr;
    map->ranges[0].sub = other;

    keymap_bind(ed, map, 13, nullptr, nullptr);  // gap 1 below, but that range has a sub-map
    EXPECT_EQ(layout(map), "10-12 13-18/5");
    EXPECT_EQ(entry(map, 13), nullptr);
    EXPECT_EQ(entry(map, 14), cmd_default);
    KeyMap* fresh = map->ranges[1].sub;
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, other);
    EXPECT_EQ(fresh->count, 0);
    EXPECT_EQ(fresh->capacity, 4);
    EXPECT_EQ(fresh->fallback, rescan);

    // Both neighbours have sub-maps now: a prefix key gets a range of its own.
    keymap_bind(ed, map, 20, cmd_b, nullptr);
    EXPECT_EQ(layout(map), "10-12 13-20/5");
    keymap_bind(ed, map, 22, nullptr, other);
    EXPECT_EQ(layout(map), "10-12 13-20 22-22/5");
    EXPECT_EQ(map->ranges[2].sub, other);

    // A command next to a range with a sub-map extends it.
    keymap_bind(ed, map, 23, cmd_b, nullptr);
    EXPECT_EQ(layout(map), "10-12 13-20 22-23/5");
    EXPECT_EQ(map->ranges[2].sub, other);
}

// A second prefix key in a range that has one splits the range: the part
// that holds the new key gets the new sub-map, the other keeps the old one.
TEST(KeymapBind, SecondPrefixKeySplitsTheRange) {
    struct Case {
        int old_prefix, key;
        const char* after;
        int new_part;  // index of the range holding key
    } cases[] = {
        {2, 5, "0-4 5-8/4", 1},  // old prefix below: key starts the upper part (a full map grows by 3)
        {6, 3, "0-3 4-8/4", 0},  // old prefix above: key ends the lower part
        {0, 8, "0-7 8-8/4", 1},
        {8, 0, "0-0 1-8/4", 0},
    };
    for (const Case& c : cases) {
        Editor ed;
        KeyMap* old_sub = make_map(ed, {}, 1);
        KeyMap* new_sub = make_map(ed, {}, 1);
        KeyMap* map = make_map(ed, {{0, 8}}, 1);
        map->ranges[0].entries[static_cast<std::size_t>(c.old_prefix)] = nullptr;
        map->ranges[0].sub = old_sub;
        map->ranges[0].entries[4] = cmd_b;

        keymap_lookup(ed, map, c.key);
        EXPECT_EQ(keymap_bind(ed, map, c.key, nullptr, new_sub), TRUE);
        EXPECT_EQ(layout(map), c.after) << c.key;
        EXPECT_EQ(map->ranges[c.new_part].sub, new_sub) << c.key;
        EXPECT_EQ(map->ranges[1 - c.new_part].sub, old_sub) << c.key;
        EXPECT_EQ(entry(map, c.key), nullptr);
        EXPECT_EQ(entry(map, c.old_prefix), nullptr);
        if (c.key != 4 && c.old_prefix != 4) {
            EXPECT_EQ(entry(map, 4), cmd_b);
        }
        for (int k = 0; k <= 8; ++k)
            if (k != c.key && k != c.old_prefix && k != 4) {
                EXPECT_EQ(entry(map, k), cmd_a) << k;
            }
        // The walk through each prefix key reaches its own map.
        EXPECT_EQ(keymap_lookup(ed, map, c.key), nullptr);
        EXPECT_EQ(found_sub_map(ed), new_sub);
        EXPECT_EQ(keymap_lookup(ed, map, c.old_prefix), nullptr);
        EXPECT_EQ(found_sub_map(ed), old_sub);
    }
}

TEST(KeymapBind, FullMapGrowsByThreeInPlace) {
    Editor ed;
    KeyMap* map = make_map(ed, {{10, 12}, {30, 31}}, 2);
    keymap_bind(ed, map, 20, cmd_b, nullptr);
    EXPECT_EQ(layout(map), "10-12 20-20 30-31/5");
    EXPECT_EQ(entry(map, 10), cmd_a);
    EXPECT_EQ(entry(map, 31), cmd_a);
    keymap_bind(ed, map, 40, cmd_b, nullptr);
    keymap_bind(ed, map, 50, cmd_b, nullptr);
    EXPECT_EQ(layout(map), "10-12 20-20 30-31 40-40 50-50/5");
    keymap_bind(ed, map, 0, cmd_b, nullptr);
    EXPECT_EQ(layout(map), "0-0 10-12 20-20 30-31 40-40 50-50/8");

    // A split also needs a range.
    KeyMap* sub = make_map(ed, {}, 1);
    KeyMap* full = make_map(ed, {{0, 3}}, 1);
    full->ranges[0].entries[0] = nullptr;
    full->ranges[0].sub = sub;
    keymap_bind(ed, full, 3, nullptr, nullptr);
    EXPECT_EQ(layout(full), "0-2 3-3/4");
}

// A grown map is the same record, so the table row and a range that lead to
// it still do.
TEST(KeymapBind, GrowingADefaultMapKeepsItsReferences) {
    Editor ed;
    KeyMap* ctlx = mode_map(ed, MapId::CtlX);
    int capacity = ctlx->capacity;
    ASSERT_EQ(ctlx->count, capacity);
    keymap_bind(ed, ctlx, 'z', cmd_b, nullptr);
    EXPECT_EQ(ctlx->capacity, capacity + 3);
    EXPECT_EQ(mode_map(ed, MapId::CtlX), ctlx);
    EXPECT_EQ(keymap_lookup(ed, mode_map(ed, MapId::Fundamental), ctrl('x')), nullptr);
    EXPECT_EQ(found_sub_map(ed), ctlx);
    EXPECT_EQ(keymap_lookup(ed, ctlx, 'z'), cmd_b);
    EXPECT_EQ(keymap_lookup(ed, ctlx, ctrl('k')), nullptr);
    EXPECT_EQ(found_sub_map(ed), mode_map(ed, MapId::Kanji));
}

TEST(KeymapBind, RebindingTheSameBindingChangesNothing) {
    Editor ed;
    KeyMap* sub = make_map(ed, {}, 1);
    KeyMap* map = make_map(ed, {{0, 3}}, 1);
    map->ranges[0].entries[0] = nullptr;
    map->ranges[0].sub = sub;
    std::size_t maps = ed.keymaps.pool.size();

    EXPECT_EQ(keymap_bind(ed, map, 2, cmd_a, nullptr), TRUE);
    EXPECT_EQ(keymap_bind(ed, map, 0, nullptr, nullptr), TRUE);  // already a prefix key
    EXPECT_EQ(keymap_bind(ed, map, 0, nullptr, sub), TRUE);
    EXPECT_EQ(layout(map), "0-3/1");
    EXPECT_EQ(map->ranges[0].sub, sub);
    EXPECT_EQ(ed.keymaps.pool.size(), maps);
}

TEST(KeymapBind, InsideARangeReplacesTheEntry) {
    Editor ed;
    KeyMap* sub = make_map(ed, {}, 1);
    KeyMap* other = make_map(ed, {}, 1);
    KeyMap* map = make_map(ed, {{0, 3}}, 1);
    map->ranges[0].entries[0] = nullptr;
    map->ranges[0].sub = sub;

    keymap_bind(ed, map, 2, cmd_b, nullptr);
    EXPECT_EQ(entry(map, 2), cmd_b);
    EXPECT_EQ(map->ranges[0].sub, sub);

    keymap_bind(ed, map, 0, nullptr, other);  // the prefix key now leads elsewhere
    EXPECT_EQ(layout(map), "0-3/1");
    EXPECT_EQ(entry(map, 0), nullptr);
    EXPECT_EQ(map->ranges[0].sub, other);

    keymap_bind(ed, map, 0, cmd_b, nullptr);  // no longer a prefix key
    EXPECT_EQ(entry(map, 0), cmd_b);
    EXPECT_EQ(map->ranges[0].sub, nullptr);

    keymap_bind(ed, map, 3, nullptr, nullptr);  // the range is free for a prefix key again
    EXPECT_EQ(layout(map), "0-3/1");
    EXPECT_EQ(entry(map, 3), nullptr);
    ASSERT_NE(map->ranges[0].sub, nullptr);
    EXPECT_EQ(map->ranges[0].sub->capacity, 4);
}

TEST(KeymapTable, RowsInOrderAndNamesBothWays) {
    Editor ed;
    const char* names[MAP_ROWS] = {"fundamental", "fill", "indent", "blink", "overwrite", "esc prefix",
                                   "c-x prefix", "c-x 4 prefix", "kanji-prefix", "help", "C"};
    for (int i = 0; i < MAP_ROWS; ++i) {
        ModeRow* row = &ed.keymaps.rows[i];
        EXPECT_STREQ(row->name, names[i]);
        EXPECT_EQ(map_row_by_name(ed, names[i]), row);
        EXPECT_EQ(map_by_name(ed, names[i]), row->map);
        EXPECT_STREQ(map_name_of(ed, row->map), names[i]);
        EXPECT_EQ(row->map->fallback, i == 0 ? CommandFn(self_insert_command) : CommandFn(rescan)) << names[i];
    }
    EXPECT_EQ(map_by_name(ed, "c"), nullptr);
    EXPECT_EQ(map_row_by_name(ed, "esc"), nullptr);
    EXPECT_EQ(map_name_of(ed, make_map(ed, {}, 1)), nullptr);
    EXPECT_EQ(mode_map(ed, MapId::Overwrite)->count, 0);
    EXPECT_EQ(mode_map(ed, MapId::Overwrite)->capacity, 1);
}

}  // namespace
}  // namespace qe::test
