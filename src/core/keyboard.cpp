#include "core/keyboard.h"

#include <cstring>
#include <string>

#include "codecs/chars.h"
#include "core/buffers.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/macro.h"
#include "core/reply.h"
#include "display/echo.h"
#include "display/terminal_codes.h"
#include "text/line.h"

namespace qe {

namespace {

// C-h and DEL trade places; a meta key keeps its meta bit.
KeyCode swap_backspace(KeyCode k) {
    if (is_function_key(k)) return k;
    if ((k & 0xff) == 8) return (k & META) | KEY_DEL;
    if ((k & 0xff) == KEY_DEL) return (k & META) | 8;
    return k;
}

// Reads the rest of a paste through the keyboard code conversion, up to
// its end marker. Line ends (CR LF, CR or LF) become newlines.
void read_paste(Editor& ed) {
    std::string raw;
    while (ed.term.decoder.in_paste) {
        int c = kanji_input_getc(ed);
        if (c == KEY_PASTE_END) break;
        if (!is_function_key(c)) raw += static_cast<char>(c);
    }
    std::string& text = ed.keyboard.paste;
    text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            text += raw[i];
        }
    }
}

}  // namespace

KeyCode read_key(Editor& ed) {
    KeyboardState& kb = ed.keyboard;
    KeyCode k;
    if (kb.key_pending) {
        // A pushed-back key was mapped when it was first read.
        k = kb.pending;
        kb.key_pending = false;
    } else if (ed.echo.feed) {
        k = echo_feed_key(ed);  // the keys of a reply given in advance
    } else {
        // A paste's end that a 2-byte character cut short at the paste's
        // end left behind ends nothing more.
        do k = kanji_input_getc(ed);
        while (k == KEY_PASTE_END);
        if (k == KEY_PASTE) read_paste(ed);
        if (kb.backspace_swap) k = swap_backspace(k);
    }
    if (kb.meta_keys && (k & META)) {
        unread_key(ed, k & ~META);
        return KEY_ESC;
    }
    return k;
}

void unread_key(Editor& ed, KeyCode k) {
    KeyboardState& kb = ed.keyboard;
    if (kb.meta_keys && kb.key_pending && k == KEY_ESC && !is_function_key(kb.pending)) {
        kb.pending |= META;  // recombine the ESC that a meta key was split into
    } else {
        kb.pending = k;
    }
    kb.key_pending = true;
}

bool key_arrives(Editor& ed, int ms) {
    return ed.keyboard.key_pending || kanji_input_waiting(ed.kanji) || term_wait_key(ed.term, ms);
}

CommandFn read_command_keys(Editor& ed, KeyCode k) {
    key_sequence_add(ed, k);
    if (k == KEY_PASTE) return insert_paste;
    if (CommandFn fn = keymap_lookup(ed, top_mode_map(ed), k)) return fn;
    return read_keys_from(ed, found_sub_map(ed), read_key);
}

namespace {

// Records an argument for the command it applies to: the last entry (the
// argument command itself) becomes the marker, then the value and the command.
// An argument command reached from another one (C-u ESC 3) was recorded as
// that one's command: its marker and value go, so one marker stands for the
// final argument and a typed character that drops it finds no stale value.
// True when the last entry is a command recorded after a marker and its value.
bool argument_recorded(const MacroState& m) {
    return m.count >= 3 && m.entries[m.count - 3].fn == universal_argument && !m.entries[m.count - 2].fn;
}

void record_argument(Editor& ed, int value, CommandFn fn) {
    MacroState& m = ed.macro;
    if (!m.defining) return;
    if (argument_recorded(m)) {
        m.entries[m.count - 3] = m.entries[m.count - 1];
        m.count -= 2;
    }
    if (m.count > 0) m.entries[m.count - 1].fn = universal_argument;
    if (m.count < MACRO_SIZE - 1) {
        macro_append_value(ed, value);
        macro_append(ed, fn);
    }
}

// Reads the command after an argument, walking prefix keys; an argument
// command found there is run directly and records for itself.
int run_with_argument(Editor& ed, KeyCode first, int flags, int value) {
    key_sequence_reset(ed);
    CommandFn fn = read_command_keys(ed, first);
    if (fn != universal_argument) record_argument(ed, value, fn);
    return fn(ed, flags, value);
}

int digit_of(KeyCode k) { return (k >= '0' && k <= '9') ? k - '0' : -1; }

// Reads digit keys onto value (value * 10 + digit, held at INT_MAX); returns
// the first key that is not a digit.
KeyCode read_digits(Editor& ed, int& value) {
    KeyCode k;
    while (digit_of(k = read_key(ed)) >= 0) value = saturating_add(saturating_mul(value, 10), digit_of(k));
    return k;
}

}  // namespace

int universal_argument(Editor& ed, int flags, int count) {
    int n = (flags & arg::UNIVERSAL) ? saturating_mul(4, count) : 4;
    for (;;) {
        key_sequence_reset(ed);
        KeyCode k = read_key(ed);
        if (k == '-') {
            key_sequence_add(ed, k);
            return negative_argument(ed, flags, n);
        }
        if (digit_of(k) >= 0) {
            key_sequence_add(ed, k);
            return digit_argument(ed, flags, n);
        }
        CommandFn fn = read_command_keys(ed, k);
        if (fn == universal_argument) {
            n = saturating_mul(n, 4);
            continue;
        }
        record_argument(ed, n, fn);
        return fn(ed, arg::UNIVERSAL, n);
    }
}

int digit_argument(Editor& ed, int, int) {
    // Reached by a digit key, which ends the key sequence (none when run
    // by name).
    int value = ed.core.key_count > 0 ? digit_of(ed.core.keys[static_cast<std::size_t>(ed.core.key_count - 1)] & 0xff) : -1;
    if (value < 0) value = 0;
    KeyCode k = read_digits(ed, value);
    return run_with_argument(ed, k, arg::DIGITS, value);
}

int negative_argument(Editor& ed, int, int count) {
    int value = 0;
    KeyCode k = read_digits(ed, value);
    if (value == 0) value = count;
    return run_with_argument(ed, k, arg::NEGATIVE, negated_count(value));
}

namespace {

// Stores inserted text in a macro being recorded: a run of typed characters
// (or a paste) becomes one `insert` entry with one text line.
void record_text(Editor& ed, int flags, const unsigned char* bytes, int n) {
    MacroState& m = ed.macro;
    if (!m.defining || m.count > MACRO_SIZE - 1) return;
    if (ed.core.this_command & cmdflag::MACRO_INSERT) {
        // A command that inserts more than once (a bracket that blinks, with
        // a count): its first insertion made the entry; the rest join its text.
        macro_extend_text(ed, bytes, n);
        return;
    }
    if (flags & arg::ANY) {
        // An argument that found the macro full was not recorded: dropping
        // two entries then would eat real commands; the macro stays full.
        if (!argument_recorded(m)) return;
        macro_drop(ed, 2);
    }
    if (!(ed.core.last_command & cmdflag::MACRO_INSERT)) {
        macro_replace_last(ed, insert);
        macro_add_text(ed, bytes, n);
    } else {
        macro_drop(ed, 1);
        macro_extend_text(ed, bytes, n);
    }
    ed.core.this_command |= cmdflag::MACRO_INSERT;
}

void record_typed(Editor& ed, int flags, int n, int c) {
    // More copies than a line holds are never inserted, so never recorded.
    if (!ed.macro.defining || n > ed.line_store.line_max) return;
    std::string text(static_cast<std::size_t>(n), static_cast<char>(c));
    record_text(ed, flags, reinterpret_cast<const unsigned char*>(text.data()), n);
}

int overwrite_then_insert(Editor& ed, int n, int c) {
    Window* wp = ed.cw();
    Line* lp = wp->dot_line;
    if (wp->dot_offset < lp->used()) line_will_change(ed, lp);
    mark_changed(ed, wflag::EDIT);
    bool lead = false;
    while (wp->dot_offset < lp->used() && n > 0) {
        unsigned char old = lp->text[wp->dot_offset];
        lead = chars::split_after(lead, old);
        lp->text[wp->dot_offset++] = static_cast<unsigned char>(c);
        --n;
    }
    // Half of a 2-byte character was overwritten: blank its orphaned second byte.
    if (lead && wp->dot_offset < lp->used()) lp->text[wp->dot_offset] = ' ';
    if (n == 0) return TRUE;
    return linsert(ed, n, c);
}

}  // namespace

int self_insert_command(Editor& ed, int flags, int n) {
    if (n < 0) return FALSE;
    if (n == 0) return TRUE;
    int c = ed.core.keys[ed.core.key_count > 0 ? ed.core.key_count - 1 : 0] & 0xff;
    Buffer* bp = ed.cb();
    if (bp->read_only()) {
        // Recorded all the same: a replay must insert what was typed, not
        // the last key of whatever runs the replay.
        record_typed(ed, flags, n, c);
        readonly_message(ed);
        return TRUE;
    }
    KeyboardState& kb = ed.keyboard;
    bool second_byte = kb.lead_byte_pending;
    if (kb.lead_byte_pending) {
        if ((bp->flags & bflag::AUTOFILL) && !kb.in_fill && kb.fill_insert) {
            kb.in_fill = true;
            int s = kb.fill_insert(ed, flags, n);
            kb.in_fill = false;
            return s;
        }
        kb.lead_byte_pending = false;
    } else if (chars::is_kanji(c)) {
        kb.lead_byte_pending = true;
        kb.lead_byte_fresh = true;
        if (n % 2 == 0) ++n;
    }
    record_typed(ed, flags, n, c);
    undo_typing(ed, c, n, second_byte, ed.core.last_command & cmdflag::TYPING);
    int s = TRUE;
    if (c == '\n') {
        for (int i = 0; i < n && s == TRUE; ++i) s = split_line(ed);
    } else if (bp->flags & bflag::OVERWRITE) {
        s = overwrite_then_insert(ed, n, c);
    } else {
        s = linsert(ed, n, c);
    }
    ed.core.this_command |= cmdflag::TYPING;
    undo_typed(ed, c, n, second_byte);
    return s;
}

int quoted_insert(Editor& ed, int flags, int count) {
    KeyCode k = read_key(ed);
    if (is_function_key(k)) return FALSE;  // no byte to insert
    if (k >= '0' && k <= '7') {
        int value = k - '0';
        for (int i = 0; i < 2; ++i) {
            KeyCode next = read_key(ed);
            if (next < '0' || next > '7') {
                unread_key(ed, next);
                break;
            }
            value = value * 8 + (next - '0');
        }
        k = value;
    }
    key_sequence_reset(ed);
    key_sequence_add(ed, k);
    return self_insert_command(ed, flags, count);
}

namespace {

// Inserts n copies of the text, each whole or not at all (a line it would
// make too long refuses it); up to a few megabytes they go in as one.
int insert_copies(Editor& ed, const unsigned char* text, int len, int n) {
    if (len <= 0 || n <= 0) return TRUE;
    constexpr long AT_ONCE = 4L << 20;
    if (n > 1 && static_cast<long>(n) * len <= AT_ONCE) {
        std::string all;
        all.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(len));
        for (int i = 0; i < n; ++i) all.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(len));
        return insert_text(ed, reinterpret_cast<const unsigned char*>(all.data()), static_cast<long>(all.size()));
    }
    for (int i = 0; i < n; ++i)
        if (insert_text(ed, text, len) != TRUE) return FALSE;
    return TRUE;
}

}  // namespace

int insert(Editor& ed, int, int n) {
    MacroState& m = ed.macro;
    Line* lp = m.replaying ? m.current : nullptr;
    bool has_text = lp && lp != m.text;
    if (ed.cb()->read_only()) {
        // A replayed insert still uses up its text line, so that the replies
        // of the commands after it stay in step; recorded here, it stores an
        // empty one for that.
        if (has_text) m.current = lp->fwd;
        if (m.defining) macro_add_text(ed, reinterpret_cast<const unsigned char*>(""), 0);
        readonly_message(ed);
        return TRUE;
    }
    if (m.replaying) {
        if (has_text) {
            if (insert_copies(ed, lp->text, lp->used(), n) != TRUE) return FALSE;
            m.current = lp->fwd;
        }
        return TRUE;
    }
    if (n == 1) ed.core.this_command |= cmdflag::MACRO_INSERT;
    char reply[128];
    int s = echo_read_flags(ed, "Insert: ", reply, sizeof reply, reply::FRESH);
    if (s != TRUE) return s;
    const auto* bytes = reinterpret_cast<const unsigned char*>(reply);
    return insert_copies(ed, bytes, static_cast<int>(std::strlen(reply)), n);
}

int insert_paste(Editor& ed, int flags, int) {
    const std::string& text = ed.keyboard.paste;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    int len = static_cast<int>(text.size());
    record_text(ed, flags, bytes, len);
    if (ed.cb()->read_only()) {
        readonly_message(ed);
        return TRUE;
    }
    return insert_copies(ed, bytes, len, 1);
}

namespace {

int toggle_switch(Editor& ed, bool& sw, int flags, int count, const char* message) {
    sw = (flags & arg::ANY) ? count > 0 : !sw;
    echo_print(ed, message, sw ? "en" : "dis");
    return TRUE;
}

}  // namespace

int meta_key_mode(Editor& ed, int flags, int count) {
    return toggle_switch(ed, ed.keyboard.meta_keys, flags, count, "Meta keys %sabled");
}

int bsmap_mode(Editor& ed, int flags, int count) {
    return toggle_switch(ed, ed.keyboard.backspace_swap, flags, count, "Backspace mapping %sabled");
}

}  // namespace qe
