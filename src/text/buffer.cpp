#include "text/buffer.h"

#include <cstring>
#include <new>

#include "codecs/chars.h"
#include "text/line.h"
#include "text/status.h"
#include "text/text_change.h"
#include "text/text_state.h"
#include "text/undo_history.h"
#include "text/windows.h"

namespace qe {

Line* Buffer::first_line() const { return header->fwd; }

Buffer* buffer_find(TextState& ts, const char* name, bool create) {
    for (Buffer* bp = ts.buffers; bp; bp = bp->next)
        if (bp->name == name) return bp;
    if (!create) return nullptr;

    auto* bp = new (std::nothrow) Buffer;
    if (!bp) {
        text_message(ts, "Can't get %d bytes", static_cast<int>(sizeof(Buffer)));
        return nullptr;
    }
    bp->name = name;
    bp->header = line_alloc_exact(ts, 0);
    if (!bp->header) {
        delete bp;
        return nullptr;
    }
    bp->saved_dot = bp->header;
    if (ts.buffer_made) ts.buffer_made(ts, bp);
    bp->next = ts.buffers;
    ts.buffers = bp;
    return bp;
}

void buffer_empty(TextState& ts, Buffer* bp) {
    bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    text_changed(ts, {TextChange::Kind::Cleared, bp});
    // Emptying is no edit to take back: the history goes with the text.
    UndoLog* current = ts.cb() ? &ts.cb()->undo : nullptr;
    bool suspended = current && current->suspended;
    if (current) current->suspended = true;
    while (bp->header->fwd != bp->header) line_free(ts, bp->header->fwd);
    if (current) current->suspended = suspended;
    undo_forget(ts, bp);
    bp->saved_dot = bp->header;
    bp->saved_dot_offset = 0;
    bp->saved_mark = nullptr;
    bp->saved_mark_offset = 0;
}

void buffer_free(TextState& ts, Buffer* bp) {
    text_changed(ts, {TextChange::Kind::Freed, bp});
    if (bp->header) line_free_ring(ts, bp->header);
    delete bp;
}

int show_buffer(TextState& ts, Buffer* bp, Window* wp, int flags) {
    if (wp->buffer == bp) {
        wp->flags |= static_cast<uint8_t>(flags);
        return TRUE;
    }
    bp->alternate = wp->buffer;
    window_release_buffer(wp);
    wp->buffer = bp;
    if (++bp->window_count == 1) {
        wp->dot_line = bp->saved_dot;
        wp->dot_offset = bp->saved_dot_offset;
        wp->mark_line = bp->saved_mark;
        wp->mark_offset = bp->saved_mark_offset;
    } else {
        for (Window* other = ts.windows; other; other = other->next) {
            if (other != wp && other->buffer == bp) {
                wp->dot_line = other->dot_line;
                wp->dot_offset = other->dot_offset;
                wp->mark_line = other->mark_line;
                wp->mark_offset = other->mark_offset;
                break;
            }
        }
    }
    // A dot kept while a first byte typed alone waited for its second may
    // since stand inside the character that byte made: it goes to its start.
    const Line* dl = wp->dot_line;
    wp->dot_offset = static_cast<int>(chars::boundary_at_or_before(dl->text, dl->used(), wp->dot_offset));
    // The top line still belongs to the old buffer, whose lines may be freed
    // or walked before the next redraw. Start from the dot and have the
    // display choose the top line, which it would do anyway for a top line
    // outside the buffer.
    wp->top_line = wp->dot_line;
    wp->top_row_offset = 0;
    wp->flags |= static_cast<uint8_t>(flags | wflag::MODE | wflag::REFRAME);
    return TRUE;
}

int buffer_append_line(TextState& ts, Buffer* bp, const char* text) {
    int n = static_cast<int>(std::strlen(text));
    Line* lp = line_alloc_exact(ts, n);
    if (!lp) return FALSE;
    std::memcpy(lp->text, text, static_cast<std::size_t>(n));
    line_link_before(lp, bp->header);
    undo_forget(ts, bp);  // a listing's lines are made, not edited
    return TRUE;
}

Buffer* listing_buffer(TextState& ts, const char* name) {
    Buffer* bp = buffer_find(ts, name, true);
    if (!bp) return nullptr;
    buffer_empty(ts, bp);
    return bp;
}

}  // namespace qe
