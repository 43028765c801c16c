/*
 * Stores a macro as two parallel records: a fixed array of commands and argument values, and a
 * ring of text lines whose header holds no text itself. Text can be added only once
 * start_kbd_macro has made the header.
 */
#include "core/macro.h"

#include <cstring>

#include "core/editor.h"
#include "text/line.h"

namespace qe {

// A count that reaches MACRO_SIZE makes call_last_kbd_macro refuse the macro, so a cut-off
// recording is not replayed.
void macro_append(Editor& ed, CommandFn fn) {
    MacroState& m = ed.macro;
    if (m.count < MACRO_SIZE) m.entries[m.count++] = MacroEntry{fn, 0};
}

void macro_append_value(Editor& ed, int value) {
    MacroState& m = ed.macro;
    if (m.count < MACRO_SIZE) m.entries[m.count++] = MacroEntry{nullptr, value};
}

void macro_replace_last(Editor& ed, CommandFn fn) {
    MacroState& m = ed.macro;
    if (m.count > 0) m.entries[m.count - 1] = MacroEntry{fn, 0};
}

void macro_drop(Editor& ed, int n) {
    MacroState& m = ed.macro;
    m.count = n > m.count ? 0 : m.count - n;
}

int macro_add_text(Editor& ed, const unsigned char* text, int len) {
    MacroState& m = ed.macro;
    if (!m.text) return FALSE;
    Line* lp = line_alloc(ed, len);
    if (!lp) return FALSE;
    std::memcpy(lp->text, text, static_cast<std::size_t>(len));
    // Before the header means at the end of the ring, which keeps the lines in recording order.
    line_link_before(lp, m.text);
    m.current = lp;
    return TRUE;
}

int macro_extend_text(Editor& ed, const unsigned char* text, int len) {
    MacroState& m = ed.macro;
    Line* lp = m.current;
    // When current is the header there is no line to extend yet, so a first one is added.
    if (!lp || lp == m.text) return macro_add_text(ed, text, len);
    int used = lp->used();
    if (len > ed.line_store.line_max - used) return FALSE;  // more than a line holds
    if (used + len > lp->capacity()) {
        Line* bigger = line_alloc(ed, used + len);
        if (!bigger) return FALSE;
        std::memcpy(bigger->text, lp->text, static_cast<std::size_t>(used));
        line_replace(ed, lp, bigger);
        // The old line has left the ring, so current must move to its replacement.
        m.current = lp = bigger;
    }
    std::memcpy(lp->text + used, text, static_cast<std::size_t>(len));
    lp->set_used(static_cast<int>(used + len));
    return TRUE;
}

void macro_remove_last_text(Editor& ed) {
    MacroState& m = ed.macro;
    if (!m.text || m.text->back == m.text) return;
    Line* lp = m.text->back;
    line_unlink(lp);
    line_release(ed, lp);
    // Becomes the header once the ring is empty, and macro_extend_text then starts a new line.
    m.current = m.text->back;
}

void macro_free_text(Editor& ed) {
    MacroState& m = ed.macro;
    if (!m.text) return;
    line_free_ring(ed, m.text);
    m.text = m.current = nullptr;
}

}  // namespace qe
