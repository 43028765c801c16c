// The key binding commands and execute-extended-command.
#include <set>
#include <string>

#include "core/commands.h"
#include "core/editor.h"
#include "core/reply.h"
#include "display/echo.h"
#include "terminal/key_names.h"

namespace qe {

namespace {

// True when `target` can be reached from `from` through prefix keys.
bool reaches(const KeyMap* from, const KeyMap* target, std::set<const KeyMap*>& seen) {
    if (from == target) return true;
    if (!seen.insert(from).second) return false;
    for (int i = 0; i < from->count; ++i)
        if (const KeyMap* sub = from->ranges[i].sub; sub && reaches(sub, target, seen)) return true;
    return false;
}

// Reads a key sequence in `map` for binding, showing `prompt` followed by
// the key names; the key bound is the first one that is not a prefix key.
// Returns the map that holds it and sets `key`.
KeyMap* read_binding_key(Editor& ed, KeyMap* map, std::string& prompt, KeyCode& key) {
    echo_print(ed, "%s", prompt.c_str());
    for (;;) {
        key = read_key(ed);
        append_key_name(prompt, key);
        echo_print(ed, "%s", prompt.c_str());
        if (keymap_lookup(ed, map, key)) return map;
        map = found_sub_map(ed);
        echo_print(ed, "%s-", prompt.c_str());
        prompt += ' ';
    }
}

int bind_in(Editor& ed, KeyMap* map, std::string prompt, bool set) {
    if (ed.macro.defining) {
        echo_print(ed, "Can't rebind key in macro");
        return FALSE;
    }
    KeyCode key;
    map = read_binding_key(ed, map, prompt, key);
    if (!set) return keymap_bind(ed, map, key, rescan, nullptr);

    char name[80];
    int s = echo_read_flags(ed, "%s to command: ", name, sizeof name, reply::COMMANDS | reply::FRESH, prompt.c_str());
    if (s != TRUE) return s;
    if (CommandFn fn = command_by_name(name)) return keymap_bind(ed, map, key, fn, nullptr);
    KeyMap* sub = map_by_name(ed, name);
    if (!sub) {
        echo_print(ed, "[No match]");
        return FALSE;
    }
    std::set<const KeyMap*> seen;
    if (reaches(sub, map, seen)) {
        // A prefix map that leads back to itself would make key walks endless.
        echo_print(ed, "Can't bind %s: the map would contain itself", name);
        return FALSE;
    }
    return keymap_bind(ed, map, key, nullptr, sub);
}

}  // namespace

int global_set_key(Editor& ed, int, int) {
    return bind_in(ed, mode_map(ed, MapId::Fundamental), "Global set key: ", true);
}

int local_set_key(Editor& ed, int, int) { return bind_in(ed, top_mode_map(ed), "Local set key: ", true); }

int global_unset_key(Editor& ed, int, int) {
    return bind_in(ed, mode_map(ed, MapId::Fundamental), "Global unset key: ", false);
}

int local_unset_key(Editor& ed, int, int) { return bind_in(ed, top_mode_map(ed), "Local unset key: ", false); }

int define_key(Editor& ed, int, int) {
    char name[32];
    if (echo_read_flags(ed, "Define key map: ", name, sizeof name, reply::FRESH) != TRUE) return FALSE;
    KeyMap* map = map_by_name(ed, name);
    if (!map) {
        echo_print(ed, "Unknown map %s", name);
        return FALSE;
    }
    return bind_in(ed, map, std::string("Define key map: ") + name + " key: ", true);
}

int execute_extended_command(Editor& ed, int flags, int count) {
    char name[64];
    int s = (flags & arg::ANY)
                ? echo_read_flags(ed, "%d M-x ", name, sizeof name, reply::COMMANDS | reply::FRESH, count)
                : echo_read_flags(ed, "M-x ", name, sizeof name, reply::COMMANDS | reply::FRESH);
    if (s != TRUE) return s;
    CommandFn fn = command_by_name(name);
    if (!fn) {
        echo_print(ed, "[No match]");
        return FALSE;
    }
    if (ed.macro.defining) {
        // The replay runs the named command directly, without the reply.
        macro_replace_last(ed, fn);
        macro_remove_last_text(ed);
    }
    return fn(ed, flags, count);
}

}  // namespace qe
