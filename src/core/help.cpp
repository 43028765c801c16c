#include "core/help.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/chars.h"
#include "core/editor.h"
#include "core/keyboard.h"
#include "core/keymap.h"
#include "core/macro.h"
#include "core/reply.h"
#include "core/window_layout.h"
#include "display/echo.h"
#include "terminal/key_names.h"
#include "text/buffer.h"

namespace qe {

namespace {

constexpr int BINDINGS_NAME_COLUMN = 16;  // describe-bindings: command names
constexpr int APROPOS_KEYS_COLUMN = 32;   // apropos: the first key sequence
constexpr int APROPOS_REPLY = 32;

// The keys being described are shown as they are typed, a prefix key
// followed by "-" while the next key is awaited.
KeyCode read_described_key(Editor& ed) {
    if (ed.core.key_count == 0) echo_print(ed, "Describe key briefly: ");
    else echo_print(ed, "Describe key briefly: %k-");
    return read_key(ed);
}

}  // namespace

int describe_key_briefly(Editor& ed, int, int) {
    if (ed.macro.replaying) return TRUE;
    key_sequence_reset(ed);
    CommandFn fn = read_keys_from(ed, top_mode_map(ed), read_described_key);
    if (fn == rescan) fn = rescan_lookup(ed, read_described_key);
    // The first byte of a 2-byte character names the key; its second byte
    // is read with it, so it cannot run as a command of its own.
    KeyCode last = ed.core.keys[static_cast<std::size_t>(ed.core.key_count - 1)];
    if (!(last & META) && chars::is_kanji(last)) read_key(ed);
    if (!fn) echo_print(ed, "%k is not bound to any function");
    else if (const char* name = command_name_of(fn)) echo_print(ed, "%k runs the command %s", name);
    else echo_print(ed, "%k is bound to an unnamed function");
    return TRUE;
}

namespace {

// One binding met while walking a map: the keys `first` to `last` after the
// prefix keys. `last` differs from `first` only for a gap between ranges,
// which runs the map's default. A null `fn` is a prefix key into `sub`.
struct BindingItem {
    const std::string& prefix;
    KeyCode first;
    KeyCode last;
    CommandFn fn;
    const KeyMap* sub;
};

std::string keys_text(const BindingItem& item) {
    std::string s = item.prefix;
    append_key_name(s, item.first);
    if (item.last != item.first) {
        s += " .. ";
        append_key_name(s, item.last);
    }
    return s;
}

// Pads to `column`, with at least one space after what is there.
void pad_to(std::string& s, int column) {
    s.resize(std::max(s.size() + 1, static_cast<std::size_t>(column)), ' ');
}

// A range holds at most one prefix key: its first null entry.
bool first_prefix_key(const KeyRange& r, KeyCode& key) {
    auto it = std::find(r.entries.begin(), r.entries.end(), nullptr);
    if (it == r.entries.end()) return false;
    key = r.base + static_cast<KeyCode>(it - r.entries.begin());
    return true;
}

// Visits the bindings of `map`, then lists the sub-map of every prefix key
// the same way with the prefix text grown by that key. `path` holds the maps
// from the top down to this one: a sub-map already on it is not entered
// again, so a map reachable from itself does not recurse for ever.
template <class Visitor>
void walk_map(const KeyMap* map, std::string& prefix, std::vector<const KeyMap*>& path, Visitor& visit) {
    visit.begin_map();
    path.push_back(map);
    KeyCode next_key = 0;
    for (int i = 0; i < map->count; ++i) {
        const KeyRange& r = map->ranges[i];
        // Gaps run the default only below the function keys, which all lie
        // in ranges; keys above the last byte range are not listed.
        if (map->fallback != rescan && r.base > next_key && r.base < KEY_FUNCTION)
            visit.item(BindingItem{prefix, next_key, r.base - 1, map->fallback, nullptr});
        for (KeyCode k = r.base; k <= r.top; ++k) {
            CommandFn fn = r.entries[static_cast<std::size_t>(k - r.base)];
            if (fn != rescan) visit.item(BindingItem{prefix, k, k, fn, fn ? nullptr : r.sub});
        }
        next_key = r.top + 1;
    }
    for (int i = 0; i < map->count; ++i) {
        const KeyRange& r = map->ranges[i];
        KeyCode key;
        if (!r.sub || !first_prefix_key(r, key)) continue;
        if (std::find(path.begin(), path.end(), r.sub) != path.end()) continue;
        std::size_t length = prefix.size();
        append_key_name(prefix, key);
        prefix += ' ';
        walk_map(r.sub, prefix, path, visit);
        prefix.resize(length);
    }
    path.pop_back();
}

template <class Visitor>
void walk_map(const KeyMap* map, Visitor& visit) {
    std::string prefix;
    std::vector<const KeyMap*> path;
    walk_map(map, prefix, path, visit);
}

// Appends lines to a listing buffer until one cannot be allocated.
struct Listing {
    Editor& ed;
    Buffer* bp;
    bool ok = true;

    void line(const std::string& text) {
        if (ok) ok = buffer_append_line(ed, bp, text.c_str()) == TRUE;
    }
    int show() { return ok ? show_listing(ed, bp) : FALSE; }
};

// A map's bindings, one line each: the keys, then from column 16 the command
// or prefix map name; bindings without a name are left out. Each map walked
// starts with an empty line.
struct BindingLines {
    const Editor& ed;
    std::vector<std::string>& out;

    void begin_map() { out.emplace_back(); }
    void item(const BindingItem& it) {
        const char* name = it.fn ? command_name_of(it.fn) : map_name_of(ed, it.sub);
        if (!name) return;
        std::string s = keys_text(it);
        pad_to(s, BINDINGS_NAME_COLUMN);
        out.push_back(s + name);
    }
};

}  // namespace

std::vector<std::string> binding_lines(const Editor& ed, const KeyMap* map) {
    std::vector<std::string> lines;
    BindingLines visitor{ed, lines};
    walk_map(map, visitor);
    return lines;
}

int describe_bindings(Editor& ed, int, int) {
    Buffer* bp = listing_buffer(ed, "*help*");
    if (!bp) return FALSE;
    Listing out{ed, bp};
    Buffer* cb = ed.cb();
    for (int m = cb->top_mode; m >= 1; --m) {
        out.line(std::string("Local keybindings for mode ") + cb->modes[m]->name + ":");
        for (const std::string& line : binding_lines(ed, cb->modes[m]->map)) out.line(line);
        out.line("");
    }
    out.line("Global bindings:");
    for (const std::string& line : binding_lines(ed, mode_map(ed, MapId::Fundamental))) out.line(line);
    return out.show();
}

namespace {

// Every key sequence of the global map, with what it runs.
struct GlobalSequence {
    std::string keys;
    CommandFn fn;
    const char* map_name;  // for a prefix key: its sub-map's name
};

struct SequenceCollector {
    const Editor& ed;
    std::vector<GlobalSequence> all;

    void begin_map() {}
    void item(const BindingItem& it) {
        all.push_back({keys_text(it), it.fn, it.fn ? nullptr : map_name_of(ed, it.sub)});
    }
};

bool runs(const GlobalSequence& seq, const CommandRow& row) {
    if (row.fn) return seq.fn == row.fn;
    return !seq.fn && seq.map_name && std::strcmp(seq.map_name, row.name) == 0;
}

}  // namespace

int apropos(Editor& ed, int, int) {
    char text[APROPOS_REPLY];
    if (echo_read_flags(ed, "apropos: ", text, sizeof text, reply::FRESH) == ABORT) return ABORT;
    Buffer* bp = listing_buffer(ed, "*help*");
    if (!bp) return FALSE;
    SequenceCollector global{ed, {}};
    walk_map(mode_map(ed, MapId::Fundamental), global);
    Listing out{ed, bp};
    const CommandRow* rows = command_table();
    for (int i = 0; i < command_count(); ++i) {
        if (!std::strstr(rows[i].name, text)) continue;
        std::string s = rows[i].name;
        bool first = true;
        for (const GlobalSequence& seq : global.all) {
            if (!runs(seq, rows[i])) continue;
            if (first) pad_to(s, APROPOS_KEYS_COLUMN);
            else s += ", ";
            s += seq.keys;
            first = false;
        }
        out.line(s);
    }
    return out.show();
}

int help_help(Editor& ed, int flags, int count) {
    KeyMap* help = map_by_name(ed, "help");
    if (!help) return FALSE;
    CommandFn fn;
    do {
        echo_print(ed, "a b c: ");
        fn = read_keys_from(ed, help, read_key);
    } while (fn == help_help);
    if (ed.macro.defining) macro_replace_last(ed, fn);
    return fn(ed, flags, count);
}

}  // namespace qe
