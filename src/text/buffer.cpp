#include "text/buffer.h"

#include <cstring>
#include <new>

#include "codecs/chars.h"
#include "core/editor.h"
#include "codecs/file_name_code.h"
#include "display/echo.h"
#include "text/line.h"
#include "text/text_change.h"
#include "text/windows.h"

namespace qe {

Line* Buffer::first_line() const { return header->fwd; }

Buffer* buffer_find(Editor& ed, const char* name, bool create) {
    for (Buffer* bp = ed.buffers; bp; bp = bp->next)
        if (bp->name == name) return bp;
    if (!create) return nullptr;

    auto* bp = new (std::nothrow) Buffer;
    if (!bp) {
        text_message(ed, "Can't get %d bytes", static_cast<int>(sizeof(Buffer)));
        return nullptr;
    }
    bp->name = name;
    bp->header = line_alloc_exact(ed, 0);
    if (!bp->header) {
        delete bp;
        return nullptr;
    }
    bp->saved_dot = bp->header;
    bp->flags = ed.core.default_flags;
    bp->top_mode = static_cast<int16_t>(ed.core.default_top_mode);
    for (int i = 0; i <= ed.core.default_top_mode; ++i) bp->modes[i] = ed.core.default_modes[i];
    if (ed.core.buffer_made) ed.core.buffer_made(ed, bp);
    bp->next = ed.buffers;
    ed.buffers = bp;
    return bp;
}

int buffer_clear(Editor& ed, Buffer* bp) {
    if (bp->changed()) {
        int s = echo_yes_or_no(ed, "Buffer modified; kill anyway");
        if (s != TRUE) return s;
    }
    bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    text_changed(ed, {TextChange::Kind::Cleared, bp});
    // Emptying is no edit to take back: the history goes with the text.
    UndoLog* current = ed.cb() ? &ed.cb()->undo : nullptr;
    bool suspended = current && current->suspended;
    if (current) current->suspended = true;
    while (bp->header->fwd != bp->header) line_free(ed, bp->header->fwd);
    if (current) current->suspended = suspended;
    undo_forget(ed, bp);
    bp->saved_dot = bp->header;
    bp->saved_dot_offset = 0;
    bp->saved_mark = nullptr;
    bp->saved_mark_offset = 0;
    return TRUE;
}

void buffer_free(Editor& ed, Buffer* bp) {
    text_changed(ed, {TextChange::Kind::Freed, bp});
    if (bp->header) line_free_ring(ed, bp->header);
    delete bp;
}

namespace {

void save_window_positions(Buffer* bp, const Window* wp) {
    bp->saved_dot = wp->dot_line;
    bp->saved_dot_offset = wp->dot_offset;
    bp->saved_mark = wp->mark_line;
    bp->saved_mark_offset = wp->mark_offset;
}

}  // namespace

void window_release_buffer(Window* wp) {
    Buffer* old = wp->buffer;
    if (old && --old->window_count == 0) save_window_positions(old, wp);
}

int show_buffer(Editor& ed, Buffer* bp, Window* wp, int flags) {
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
        for (Window* other = ed.windows; other; other = other->next) {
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

Window* popup_buffer(Editor& ed, Buffer* bp) {
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer == bp) {
            wp->flags |= wflag::REFRAME | wflag::FULL;
            return wp;
        }
    }
    Window* wp = other_window_for_popup(ed);
    if (!wp) return nullptr;
    show_buffer(ed, bp, wp, wflag::FULL);
    return wp;
}

int buffer_append_line(Editor& ed, Buffer* bp, const char* text) {
    int n = static_cast<int>(std::strlen(text));
    Line* lp = line_alloc_exact(ed, n);
    if (!lp) return FALSE;
    std::memcpy(lp->text, text, static_cast<std::size_t>(n));
    line_link_before(lp, bp->header);
    undo_forget(ed, bp);  // a listing's lines are made, not edited
    return TRUE;
}

Buffer* listing_buffer(Editor& ed, const char* name) {
    Buffer* bp = buffer_find(ed, name, true);
    if (!bp) return nullptr;
    bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    return buffer_clear(ed, bp) == TRUE ? bp : nullptr;
}

int show_listing(Editor& ed, Buffer* bp) {
    bp->saved_dot = bp->first_line();
    bp->saved_dot_offset = 0;
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->dot_line = bp->first_line();
        wp->dot_offset = 0;
        wp->flags |= wflag::FULL;
    }
    return popup_buffer(ed, bp) ? TRUE : FALSE;
}

int save_some_buffers(Editor& ed, int flags) {
    bool any = false;
    bool unsaved = false;
    for (Buffer* bp = ed.buffers; bp; bp = bp->next) {
        if (bp->file_name[0] == '\0' || !bp->changed()) continue;
        any = true;
        int answer = TRUE;
        if (flags != arg::UNIVERSAL) {
            std::string question = "Save file " + name_shown(ed.kanji, bp->file_name);
            answer = echo_y_or_n(ed, question.c_str());
            if (answer == ABORT) return ABORT;
        }
        if (answer == TRUE && ed.core.save_buffer && ed.core.save_buffer(ed, bp) == TRUE) {
            bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
            mark_mode_lines(ed, bp);
        } else {
            unsaved = true;
        }
    }
    if (!any) echo_print(ed, "(No files need saving)");
    return unsaved ? 1 : 0;
}

void readonly_message(Editor& ed) { echo_print(ed, "Buffer is read-only: #<buffer %s>", ed.cb()->name.c_str()); }

}  // namespace qe
