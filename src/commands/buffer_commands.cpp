// The buffer commands: switching, killing, listing, inserting, saving, and
// the changed and read-only flags.
#include "commands/buffer_commands.h"

#include <string>

#include "codecs/chars.h"
#include "codecs/file_name_code.h"
#include "core/buffers.h"
#include "core/editor.h"
#include "core/reply.h"
#include "core/window_layout.h"
#include "display/echo.h"
#include "text/line.h"
#include "text/windows.h"

namespace qe {

namespace {

// Reads a buffer name; an empty reply gives `fallback`. Null with the
// status in `s` when the reply was aborted or names no buffer.
Buffer* read_buffer(Editor& ed, const char* prompt, Buffer* fallback, bool create, int& s) {
    char name[BUFFER_NAME_REPLY];
    s = fallback ? echo_read_flags(ed, "%s(default %s) ", name, sizeof name, reply::BUFFERS | reply::FRESH, prompt,
                                   fallback->name.c_str())
                 : echo_read_flags(ed, "%s", name, sizeof name, reply::BUFFERS | reply::FRESH, prompt);
    if (s == ABORT) return nullptr;
    // An empty reply counts as success only when there is a fallback to hand back; with none, the
    // caller gets null and returns FALSE.
    if (s == FALSE) {
        s = fallback ? TRUE : FALSE;
        return fallback;
    }
    // With `create` false an unknown name ends here as null and FALSE, which is how killing and
    // inserting refuse a name that switching would accept.
    Buffer* bp = buffer_find(ed, name, create);
    s = bp ? TRUE : FALSE;
    return bp;
}

// The scratch buffer is stored as the current buffer's alternate, not just returned, so the next
// call finds it without a lookup.
Buffer* alternate_or_scratch(Editor& ed) {
    Buffer* cur = ed.cb();
    if (!cur->alternate) cur->alternate = buffer_find(ed, "*scratch*", true);
    return cur->alternate;
}

}  // namespace

int switch_to_buffer(Editor& ed, int, int) {
    int s;
    Buffer* bp = read_buffer(ed, "Switch to buffer: ", alternate_or_scratch(ed), true, s);
    if (!bp) return s;
    ed.current_buffer = bp;
    return show_buffer(ed, bp, ed.cw(), wflag::REFRAME | wflag::FULL);
}

int switch_to_buffer_other_window(Editor& ed, int, int) {
    int s;
    Buffer* bp = read_buffer(ed, "Switch to buffer in other window: ", alternate_or_scratch(ed), true, s);
    if (!bp) return s;
    Window* wp = popup_buffer(ed, bp);
    // The current buffer and window change together, and only once there is a window; on failure
    // both stay as they were.
    if (!wp) return FALSE;
    ed.current_buffer = bp;
    ed.current_window = wp;
    return TRUE;
}

namespace {

// The buffer that takes the place of a killed one in its windows.
Buffer* replacement_for(Editor& ed, Buffer* target) {
    // Tried in order: the target's own alternate, the first other buffer in the list, then a
    // scratch buffer made for the purpose. Null comes back when the scratch buffer is the only one
    // left, and kill_buffer then gives up before clearing anything.
    if (target->alternate && target->alternate != target) return target->alternate;
    Buffer* head = ed.buffers;
    Buffer* other = head != target ? head : head->next;
    if (other) return other;
    if (target->name == "*scratch*") return nullptr;
    return buffer_find(ed, "*scratch*", true);
}

// The target must be in the list, since the walk has no test for its end. Walking the links rather
// than the buffers lets the head be removed like any other entry.
void unlink_buffer(Editor& ed, Buffer* target) {
    Buffer** link = &ed.buffers;
    while (*link != target) link = &(*link)->next;
    *link = target->next;
    // A buffer may name itself as its alternate; that must not survive it.
    Buffer* inherited = target->alternate == target ? nullptr : target->alternate;
    for (Buffer* bp = ed.buffers; bp; bp = bp->next) {
        if (bp->alternate != target) continue;
        // Buffers that pointed at the target take over its alternate, but never themselves: if A
        // and B are each other's alternates and B is killed, A ends with null.
        bp->alternate = inherited == bp ? nullptr : inherited;
    }
}

}  // namespace

int kill_buffer(Editor& ed, int, int) {
    int s;
    Buffer* target = read_buffer(ed, "Kill buffer: ", ed.cb(), false, s);
    if (!target) return s;
    Buffer* replacement = replacement_for(ed, target);
    if (!replacement) return FALSE;
    // The clear comes before any window or link is touched, so when it does not succeed the buffer
    // stays listed and shown.
    if (buffer_clear(ed, target) != TRUE) return TRUE;
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer != target) continue;
        // The replacement's alternate is put back after each show_buffer, so standing in for the
        // target does not alter it. If it is the target itself, unlink_buffer replaces it below.
        Buffer* alternate = replacement->alternate;
        show_buffer(ed, replacement, wp, wflag::REFRAME | wflag::FULL | wflag::MODE);
        replacement->alternate = alternate;
    }
    // Windows, the current buffer and the alternates must all have let go of the target before
    // buffer_free.
    if (ed.cb() == target) ed.current_buffer = replacement;
    unlink_buffer(ed, target);
    buffer_free(ed, target);
    return TRUE;
}

namespace {

// Each line counts its bytes plus one for its end, except the last, which has no end: lines "ab"
// and "c" give 3 + 2 - 1 = 4. The header closes the ring of lines and holds no text.
long buffer_size(const Buffer* bp) {
    long size = 0;
    for (Line* lp = bp->first_line(); lp != bp->header; lp = lp->fwd) size += lp->used() + 1;
    return size > 0 ? size - 1 : 0;
}

std::string listing_line(const Editor& ed, const Buffer* bp, const Buffer* listing) {
    std::string line;
    line += bp == ed.cb() ? '.' : ' ';
    line += bp->changed() ? '*' : ' ';
    line += bp->read_only() ? '%' : ' ';
    line += ' ';
    line += bp->name;
    // Four flag columns and a name of up to 25 bytes fill the 29. Without the test, resize would
    // cut a longer name; as it is, such a name pushes the later columns right.
    if (line.size() < 29) line.resize(29, ' ');
    // The listing is still being filled while its own line is made, so it shows 0 instead of a
    // partial size.
    std::string size = std::to_string(bp == listing ? 0 : buffer_size(bp));
    if (size.size() < 6) size.resize(6, ' ');
    line += size;
    line += ' ';
    line += name_shown(ed.kanji, bp->file_name);
    line.resize(chars::cut_length(line, 127));
    return line;
}

}  // namespace

int list_buffers(Editor& ed, int, int) {
    Buffer* listing = buffer_find(ed, "*Buffer List*", true);
    if (!listing || buffer_clear(ed, listing) != TRUE) return FALSE;
    listing->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    std::string head = " MR Buffer";
    head.resize(29, ' ');
    std::string rule = " -- ------";
    rule.resize(29, ' ');
    if (!buffer_append_line(ed, listing, (head + "Size   File").c_str()) ||
        !buffer_append_line(ed, listing, (rule + "----   ----").c_str()))
        return FALSE;
    for (Buffer* bp = ed.buffers; bp; bp = bp->next)
        if (!buffer_append_line(ed, listing, listing_line(ed, bp, listing).c_str())) return FALSE;
    listing->saved_dot = listing->first_line();
    listing->saved_dot_offset = 0;
    Window* wp = popup_buffer(ed, listing);
    if (!wp) return FALSE;
    // The place is set in the window too, so the list starts at its top whatever popup_buffer put
    // there.
    wp->dot_line = listing->saved_dot;
    wp->dot_offset = 0;
    return TRUE;
}

int insert_buffer(Editor& ed, int, int) {
    if (ed.cb()->read_only()) {
        readonly_message(ed);
        return TRUE;
    }
    int s;
    Buffer* source = read_buffer(ed, "Insert buffer: ", ed.cb()->alternate, false, s);
    if (!source) return s;
    // The loop below walks the source while inserting into the current buffer, so the two must
    // differ or it would walk lines it is adding.
    if (source == ed.cb()) {
        echo_print(ed, "Cannot insert buffer into self");
        return FALSE;
    }
    // Line ends go in as the newline command puts them (it lies above
    // the buffers, so it is reached through the command table).
    CommandFn newline = command_by_name("newline");
    if (!newline) return FALSE;
    int lines = 0;
    for (Line* lp = source->first_line(); lp != source->header; lp = lp->fwd) {
        for (int i = 0; i < lp->used(); ++i)
            if (linsert(ed, 1, lp->text[i]) != TRUE) return FALSE;
        // No newline follows the last line, so the text after the insertion point continues it.
        // `lines` therefore counts line ends: "a", "b" and an empty last line give 2.
        if (lp->fwd == source->header) break;
        if (newline(ed, arg::QUIET, 1) != TRUE) return FALSE;
        ++lines;
    }
    if (lines == 1) echo_print(ed, "[Inserted 1 line]");
    else echo_print(ed, "[Inserted %d lines]", lines);
    window_show_inserted_lines(ed, lines);
    return TRUE;
}

int not_modified(Editor& ed, int, int) {
    ed.cb()->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    mark_mode_lines(ed, ed.cb());
    echo_print(ed, "Modification-flag cleared");
    return TRUE;
}

int toggle_read_only(Editor& ed, int, int) {
    ed.cb()->flags ^= bflag::READONLY;
    mark_mode_lines(ed, ed.cb());
    return TRUE;
}

int save_some_buffers_command(Editor& ed, int flags, int) {
    // Only an abort is passed on; any other result, FALSE included, becomes TRUE.
    return save_some_buffers(ed, flags) == ABORT ? ABORT : TRUE;
}

}  // namespace qe
