/*
 * Sets up the first buffer and window, then turns keys into commands. command_loop repeats
 * command_loop_step, which redraws, moves the flag words on and lets execute_key_sequence read,
 * filter, record and run one command between before_command and after_command. The status travels
 * back the same way, and anything but TRUE rings the bell and ends a macro definition. edinit
 * frees the old text first, so it also works on an editor already in use.
 */
#include "core/editor.h"

#include "core/commands.h"
#include "display/terminal_codes.h"
#include "text/line.h"

namespace qe {

void editor_free_text(Editor& ed) {
    for (Window* wp = ed.windows; wp;) {
        Window* next = wp->next;
        delete wp;
        wp = next;
    }
    for (Buffer* bp = ed.buffers; bp;) {
        Buffer* next = bp->next;
        buffer_free(ed, bp);
        bp = next;
    }
    ed.windows = ed.current_window = nullptr;
    ed.buffers = ed.current_buffer = nullptr;
    // The undo state would otherwise keep pointing at a freed buffer.
    ed.undo.start_buffer = nullptr;
}

void key_sequence_add(Editor& ed, KeyCode key) {
    if (ed.core.key_count < KEY_SEQUENCE_MAX) ed.core.keys[static_cast<std::size_t>(ed.core.key_count++)] = key;
}

void key_sequence_reset(Editor& ed) { ed.core.key_count = 0; }

void edinit(Editor& ed) {
    editor_free_text(ed);
    Buffer* bp = buffer_find(ed, "*scratch*", true);
    auto* wp = new (std::nothrow) Window;
    if (!bp || !wp) panic(ed.term, "edinit");
    ed.windows = ed.current_window = wp;
    ed.current_buffer = bp;
    wp->buffer = bp;
    bp->window_count = 1;
    wp->top_line = wp->dot_line = bp->header;
    wp->rows = static_cast<int16_t>(ed.term.rows - 2);
    wp->flags = wflag::FULL | wflag::MODE;
}

void before_command(Editor& ed) {
    undo_command_start(ed);
    ed.keyboard.lead_byte_fresh = false;
}

void after_command(Editor& ed) {
    // Only a first byte typed by this very command sets the fresh mark, so one left from an
    // earlier command is dropped here.
    if (!ed.keyboard.lead_byte_fresh) ed.keyboard.lead_byte_pending = false;
    undo_command_end(ed, ed.core.this_command & cmdflag::UNDO);
}

CommandFn read_command(Editor& ed) {
    key_sequence_reset(ed);
    return read_command_keys(ed, read_key(ed));
}

int execute_key_sequence(Editor& ed, CommandFilter filter, CommandCall* ran) {
    CommandCall call{read_command(ed)};
    if (filter) filter(ed, call);
    if (ran) *ran = call;
    if (!call.fn) return TRUE;
    // Recorded before it runs, because commands such as help_help rewrite the last macro entry.
    if (ed.macro.defining) macro_append(ed, call.fn);
    before_command(ed);
    int s = call.fn(ed, call.flags, call.count);
    after_command(ed);
    if (ed.core.command_done) ed.core.command_done(ed);
    return s;
}

int command_loop_step(Editor& ed, CommandFilter filter, CommandCall* ran) {
    display_update(ed);
    // Lets a command see what the one before it did, as self-insertion does to join an undo step.
    ed.core.last_command = ed.core.this_command;
    ed.core.this_command = 0;
    int r = execute_key_sequence(ed, filter, ran);
    if (r != TRUE) {
        if (r == ABORT) echo_print(ed, "Quit");
        term_bell(ed.term);
        kanji_input_reset(ed);
        ed.macro.defining = false;
    }
    return r;
}

void command_loop(Editor& ed) {
    ed.core.this_command = 0;
    for (;;) command_loop_step(ed);
}

int keyboard_quit(Editor&, int, int) { return ABORT; }

}  // namespace qe
