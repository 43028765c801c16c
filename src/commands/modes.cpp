#include "commands/modes.h"

#include <cstring>

#include "codecs/chars.h"
#include "core/buffers.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/reply.h"
#include "text/line.h"

namespace qe {

namespace {

enum class ListChange { Added, Removed, Unchanged, TooMany };

// The same rule for a buffer's mode slots and for the modes of new buffers.
// Slot 0 (fundamental) is never removed.
template <typename Top>
ListChange change_mode_list(ModeRow* (&slots)[MODE_SLOTS], Top& top, ModeRow* row, int flags, int count) {
    int at = -1;
    for (int i = 0; i <= top; ++i)
        if (slots[i] == row) at = i;
    bool add = (flags & arg::ANY) ? count >= 1 : at < 0;
    if (!add) {
        if (at < 1) return ListChange::Unchanged;
        for (int i = at; i < top; ++i) slots[i] = slots[i + 1];
        slots[top] = nullptr;
        --top;
        return ListChange::Removed;
    }
    if (at >= 0) return ListChange::Unchanged;
    if (top >= MODE_SLOTS - 1) return ListChange::TooMany;
    slots[++top] = row;
    return ListChange::Added;
}

// A flag bit kept in step with a mode: toggled without an argument, cleared
// for a count below 1, set otherwise.
void follow_mode(uint8_t& flags, uint8_t bit, int arg_flags, int count) {
    bool on = (arg_flags & arg::ANY) ? count >= 1 : !(flags & bit);
    flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit);
}

int change_mode_and_bit(Editor& ed, int flags, int count, const char* name, uint8_t bit) {
    if (change_mode(ed, flags, count, name) != TRUE) return FALSE;
    follow_mode(ed.cb()->flags, bit, flags, count);
    return TRUE;
}

}  // namespace

int change_mode(Editor& ed, int flags, int count, const char* name) {
    ModeRow* row = map_row_by_name(ed, name);
    if (!row) {
        echo_print(ed, "Can't find mode %s", name);
        return FALSE;
    }
    Buffer* bp = ed.cb();
    switch (change_mode_list(bp->modes, bp->top_mode, row, flags, count)) {
    case ListChange::TooMany:
        echo_print(ed, "Too many modes");
        return FALSE;
    case ListChange::Unchanged:
        return TRUE;
    case ListChange::Added:
    case ListChange::Removed:
        break;
    }
    mark_mode_lines(ed, bp);
    return TRUE;
}

int auto_indent_mode(Editor& ed, int flags, int count) { return change_mode(ed, flags, count, "indent"); }

int auto_fill_mode(Editor& ed, int flags, int count) {
    return change_mode_and_bit(ed, flags, count, "fill", bflag::AUTOFILL);
}

int blink_matching_paren(Editor& ed, int flags, int count) { return change_mode(ed, flags, count, "blink"); }

int c_mode(Editor& ed, int flags, int count) { return change_mode(ed, flags, count, "C"); }

int overwrite_mode(Editor& ed, int flags, int count) {
    return change_mode_and_bit(ed, flags, count, "overwrite", bflag::OVERWRITE);
}

int set_default_mode(Editor& ed, int flags, int count) {
    char name[32];
    if (echo_read_flags(ed, "Set Default Mode: ", name, sizeof name, reply::FRESH) != TRUE) return ABORT;
    ModeRow* row = map_row_by_name(ed, name);
    if (!row) {
        echo_print(ed, "can't find mode %s", name);
        return FALSE;
    }
    CoreState& c = ed.core;
    switch (change_mode_list(c.default_modes, c.default_top_mode, row, flags, count)) {
    case ListChange::TooMany:
        echo_print(ed, "Too many modes");
        return FALSE;
    case ListChange::Removed:
        if (!(flags & arg::ANY)) count = 0;
        break;
    case ListChange::Added:
    case ListChange::Unchanged:
        break;
    }
    // The bits follow the outcome, so a toggle that removed the mode clears them.
    if (std::strcmp(name, "fill") == 0) follow_mode(c.default_flags, bflag::AUTOFILL, arg::ANY, count);
    if (std::strcmp(name, "overwrite") == 0) follow_mode(c.default_flags, bflag::OVERWRITE, arg::ANY, count);
    return TRUE;
}

namespace {

// Opening and closing bytes in pairs.
constexpr char kBlinkPairs[] = "()[]{}<>";

// The byte a typed key pairs with: the opening partner of a closing bracket,
// the key itself otherwise.
int opening_for(int key) {
    for (const char* p = kBlinkPairs; *p; p += 2)
        if (p[1] == key) return static_cast<unsigned char>(p[0]);
    return key;
}

struct Position {
    Line* line = nullptr;
    int offset = 0;
};

// The partner of the key just inserted before the dot: a backward byte scan,
// each line end reading as a newline, that skips nested pairs. No line when
// the beginning of the buffer comes first.
Position find_match(Editor& ed, int key) {
    int open = opening_for(key);
    const Line* header = ed.cb()->header;
    Line* lp = ed.cw()->dot_line;
    int i = ed.cw()->dot_offset - 1;  // the inserted byte
    int depth = 0;
    for (;;) {
        --i;
        if (i < 0) {
            if (lp->back == header) return {};
            lp = lp->back;
            i = lp->used();  // the line end
        }
        int c = i == lp->used() ? '\n' : lp->text[i];
        if (c == open) {
            if (depth == 0) return {lp, i};
            --depth;
        } else if (c == key) {
            ++depth;
        }
    }
}

bool shown_above_dot(const Window* wp, const Line* target) {
    for (const Line* lp = wp->top_line;; lp = lp->fwd) {
        if (lp == target) return true;
        if (lp == wp->dot_line || lp == wp->buffer->header) return false;
    }
}

constexpr int BLINK_MS = 1000;

// The match's line on the echo line, tabs expanded and control characters
// shown as ^ and a letter, cut to fit 256 bytes.
void echo_matching_line(Editor& ed, const Line* lp) {
    char text[256];
    int n = 0;
    const int room = static_cast<int>(sizeof text) - 1;
    for (int i = 0; i < lp->used() && n < room; ++i) {
        int c = lp->text[i];
        if (c == '\t') {
            do text[n++] = ' ';
            while (n % 8 != 0 && n < room);
        } else if (chars::is_control(c)) {
            text[n++] = '^';
            if (n < room) text[n++] = static_cast<char>(c ^ 0x40);
        } else {
            text[n++] = static_cast<char>(c);
        }
    }
    text[n] = '\0';
    echo_print(ed, "Matches %s", text);
}

// Puts the dot on the match for a second (less when a key is typed
// meanwhile; the key stays to be read), or shows the match's line.
void show_match(Editor& ed, Position match) {
    Window* wp = ed.cw();
    if (!shown_above_dot(wp, match.line)) {
        echo_matching_line(ed, match.line);
        return;
    }
    Line* dot_line = wp->dot_line;
    int dot_offset = wp->dot_offset;
    wp->dot_line = match.line;
    wp->dot_offset = static_cast<int>(match.offset);
    wp->flags |= wflag::MOVED;
    display_update(ed);
    key_arrives(ed, BLINK_MS);
    wp->dot_line = dot_line;
    wp->dot_offset = dot_offset;
    wp->flags |= wflag::MOVED;
    display_update(ed);
}

}  // namespace

int blink_matching_paren_hack(Editor& ed, int flags, int count) {
    if (flags & arg::QUIET) return FALSE;
    // A read-only buffer gets nothing inserted, so there is nothing to match.
    if (ed.cb()->read_only()) {
        readonly_message(ed);
        return TRUE;
    }
    int key = ed.core.keys[ed.core.key_count > 0 ? ed.core.key_count - 1 : 0] & 0xff;
    for (int i = 0; i < count; ++i) {
        // The argument goes with the first insertion only, for a macro being
        // recorded to store the brackets as typed text in place of the argument.
        int s = self_insert_command(ed, (i == 0 ? flags & arg::ANY : 0) | arg::QUIET, 1);
        if (s != TRUE) return s;
        Position match = find_match(ed, key);
        if (match.line) show_match(ed, match);
        else term_bell(ed.term);
    }
    return TRUE;
}

}  // namespace qe
