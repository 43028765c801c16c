// Keyboard macro commands: recording is done by the command loop and the
// commands that read input; these start, end and replay.
#include "core/commands.h"
#include "core/editor.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

int start_kbd_macro(Editor& ed, int, int) {
    MacroState& m = ed.macro;
    m.count = 0;
    if (m.defining) {
        echo_print(ed, "already defining macro");
        m.defining = false;
        return FALSE;
    }
    macro_free_text(ed);
    m.text = line_alloc_exact(ed, 0);
    if (!m.text) return FALSE;
    m.current = m.text;
    echo_print(ed, "Defining Keyboard Macro...");
    m.defining = true;
    return TRUE;
}

int end_kbd_macro(Editor& ed, int, int) {
    ed.macro.defining = false;
    echo_print(ed, "End Keyboard Macro Definition");
    return TRUE;
}

namespace {

// One pass over the recorded entries; the last one (end-kbd-macro, or the
// command whose failure ended the recording) is not run.
int replay_once(Editor& ed) {
    MacroState& m = ed.macro;
    m.current = m.text ? m.text->fwd : nullptr;
    int flags = 0;
    int count = 1;
    for (int i = 0; i < m.count - 1; ++i) {
        CommandFn fn = m.entries[i].fn;
        if (fn == universal_argument && i + 1 < m.count - 1) {
            flags = arg::ANY;
            count = m.entries[++i].value;
            continue;
        }
        if (!fn) continue;
        int s = fn(ed, flags, count);
        ed.core.last_command = ed.core.this_command;
        ed.core.this_command = 0;
        flags = 0;
        count = 1;
        if (s != TRUE) return FALSE;
    }
    return TRUE;
}

}  // namespace

int call_last_kbd_macro(Editor& ed, int, int n) {
    MacroState& m = ed.macro;
    if (m.defining || m.count >= MACRO_SIZE) return FALSE;
    if (m.count == 0) return TRUE;
    m.replaying = true;
    int s = TRUE;
    for (int i = 0; i < n && s == TRUE; ++i) s = replay_once(ed);
    m.replaying = false;
    return s;
}

}  // namespace qe
