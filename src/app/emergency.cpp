/*
 * Ends the editor, either at the user's wish or because it cannot go on. Both emergency paths go
 * through save_changed, which gives up the terminal, saves the buffers and tells the journal which
 * files were not saved, and then through report, which lists the outcome on standard error. The
 * normal path asks first and ends the process only once the user has agreed.
 */
#include "app/emergency.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/buffers.h"
#include "core/editor.h"
#include "core/reply.h"
#include "display/display.h"
#include "display/echo.h"
#include "files/files.h"
#include "files/journal.h"

namespace qe {

namespace {

// From here on nothing reaches the terminal and further hangups or
// terminations are ignored until the save is done; it runs only once.
std::vector<EmergencySave> save_changed(Editor& ed) {
    term_lose(ed.term);
    ed.term.emergency_save = nullptr;
    std::vector<EmergencySave> saved = emergency_save_buffers(ed);
    // An entry whose saved name is empty is a buffer that could not be written, and the journal is
    // told of those files.
    std::vector<std::string> unsaved;
    for (const EmergencySave& s : saved)
        if (s.saved.empty()) unsaved.push_back(s.file);
    journal_after_emergency(ed, unsaved);
    return saved;
}

void report(const char* why, const std::vector<EmergencySave>& saved) {
    if (saved.empty()) return;
    std::fprintf(stderr, "qe: %s\n", why);
    for (const EmergencySave& s : saved) {
        if (s.saved.empty())
            std::fprintf(stderr, "qe: could not save %s\n", s.file.c_str());
        else
            std::fprintf(stderr, "qe: saved %s in %s\n", s.file.c_str(), s.saved.c_str());
    }
    std::fflush(stderr);
}

}  // namespace

void emergency_save_now(Editor& ed) { report("The editor cannot go on", save_changed(ed)); }

void emergency_exit(Editor& ed, const char* why) {
    std::vector<EmergencySave> saved = save_changed(ed);
    // The terminal is restored before the report, so that the lines land on the ordinary screen.
    term_restore(ed.term);
    report(why, saved);
    std::exit(1);
}

int save_buffers_kill_vemla(Editor& ed, int, int) {
    int s = save_some_buffers(ed, 0);
    if (s == ABORT) return ABORT;
    // Zero means nothing is left to ask about; any other status but ABORT needs a yes here, and
    // TRUE is returned when the user stays.
    if (s != 0) {
        int answer = echo_yes_or_no(ed, "Some modified buffers exist, really exit");
        if (answer != TRUE) return TRUE;
    }
    journal_remove_all(ed);
    screen_finish(ed);
    std::exit(0);
}

}  // namespace qe
