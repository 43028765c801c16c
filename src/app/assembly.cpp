// The one Editor put together: the state of every layer, the default key
// maps, and the hooks through which the lower layers reach the upper ones.
#include "app/default_bindings.h"
#include "app/emergency.h"
#include "commands/c_mode.h"
#include "commands/window_commands.h"
#include "commands/kanji_words.h"
#include "commands/motion.h"
#include "commands/region.h"
#include "core/buffers.h"
#include "core/commands.h"
#include "core/editor.h"
#include "display/display.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"
#include "files/journal.h"
#include "japanese/fill.h"
#include "japanese/kanji.h"
#include "japanese/kinsoku.h"
#include "search/search.h"

namespace qe {

// The state records that the core names but does not hold itself.
struct UpperStates {
    KanjiWordState kanji_words;
    KinsokuState kinsoku;
    FillState fill;
    MotionState motion;
    RegionState region;
    CModeState cmode;
    FileState files;
    SearchState search;
    JournalState journal;
};

Editor::Editor()
    : upper_(std::make_unique<UpperStates>()),
      kanji_words(upper_->kanji_words),
      kinsoku(upper_->kinsoku),
      fill(upper_->fill),
      motion(upper_->motion),
      region(upper_->region),
      cmode(upper_->cmode),
      files(upper_->files),
      search(upper_->search),
      journal(upper_->journal) {
    keymaps_init(*this);
    core.default_modes[0] = mode_row(*this, MapId::Fundamental);
    completion.make_file_list = [](Editor& ed, const char* reply, std::vector<std::string>& names) -> int {
        return make_shown_file_list(ed, reply, names) < 0 ? FALSE : TRUE;
    };
    // What the screen shows of the core and obeys: the key sequence typed
    // so far, whether a macro replays, whether a character is half inserted,
    // the names of the modes.
    echo.sources = {core.keys.data(), &core.key_count, &macro.replaying};
    display.lead_byte_pending = &keyboard.lead_byte_pending;
    display.mode_name = [](const ModeRow* mode) { return mode->name; };
    core.save_buffer = buffer_save;
    core.command_done = journal_after_command;
    // A new buffer starts with the core's default modes and flags and the
    // kanji file code of new buffers.
    buffer_made = [](TextState& ts, Buffer* bp) {
        Editor& ed = static_cast<Editor&>(ts);
        buffer_take_defaults(ed, bp);
        kanji_buffer_init(ed, bp);
    };
    keyboard.fill_insert = insert_with_wrap;
    // What the terminal reports, and who answers: the emergency save before
    // a fatal exit, the exit when the terminal is gone, the new layout when
    // the window size changes, a full repaint when rows cannot be scrolled;
    // and the journal's writes while the editor waits for a key.
    term.emergency_save = [this] { emergency_save_now(*this); };
    term.lost = [this](const char* why) { emergency_exit(*this, why); };
    term.resized = [this] { redraw_display(*this, arg::QUIET, 0); };
    term.idle = [this] { return journal_idle(*this); };
    display_watch_terminal(display, term);
    text_changes.changed = [](TextState& ts, const TextChange& c) { journal_note(static_cast<Editor&>(ts), c); };
    reports.line_rows = [](TextState& ts, const Line* lp, int limit) {
        return line_rows_upto(static_cast<Editor&>(ts), lp, limit);
    };
    // The text layer's messages go to the echo line, its broken calls to the
    // terminal's panic (which puts the terminal back first).
    reports.message = [](TextState& ts, const char* text) { echo_print(static_cast<Editor&>(ts), "%s", text); };
    reports.fatal = [](TextState& ts, const char* why) { panic(static_cast<Editor&>(ts).term, why); };
}

Editor::~Editor() {
    editor_free_text(*this);
    macro_free_text(*this);
}

}  // namespace qe
