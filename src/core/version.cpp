/*
 * Shows the version banner on a stdio stream, on the echo line or in a listing buffer. The stream
 * and the buffer draw on the same option table and banner line, so a change to either shows in
 * both; the echo line takes the bare banner.
 */
#include "core/version.h"

#include <string>

#include "core/buffers.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/window_layout.h"
#include "display/echo.h"
#include "text/line.h"

namespace qe {

namespace {

const char* const kOptions[] = {
    "\tBACKUP\t\t(Enable backup files)",
    "\tCURSOR_POS\t(Cursor locates on next CHR after POINT)",
    "\tC_MODE\t\t(Enable \"c-mode\" functions)",
    "\tCOMPLETE\t(Enable new version completion)",
    "\tDIR\t\t(Enable directory change functions)",
    "\tFILECOMP\t(Enable file name completion)",
    "\tFILLPREFIX\t(Enable fill prefix function)",
    "\tHELP\t\t(Enable help)",
    "\tKANJI\t\t(Enable KANJI handling)",
    "\tKINSOKU\t\t(Enable KINSOKU handling)",
    "\tMACRO\t\t(Enable keyboard macros)",
    "\tMETAKEY\t\t(Enable META key input)",
    "\tPREFIXREGION\t(Enable \"prefix-region\")",
    "\tREADONLY\t(Enable read-only buffer mode)",
    "\tREGEX\t\t(Enable regular expression functions)",
};

// The leading tab lines the banner up with the option rows, which begin with one too.
std::string banner_line() { return std::string("\t") + VERSION_BANNER; }

}  // namespace

void print_version(std::FILE* out, bool with_options) {
    std::fprintf(out, "Qe version:\n%s\n", banner_line().c_str());
    if (!with_options) return;
    std::fprintf(out, "Compile time options:\n");
    for (const char* line : kOptions) std::fprintf(out, "%s\n", line);
}

int vemla_version(Editor& ed, int, int) {
    echo_print(ed, "%s", VERSION_BANNER);
    return TRUE;
}

int qe_version(Editor& ed, int, int) {
    Buffer* bp = buffer_find(ed, "*Qe Version*", true);
    if (!bp || buffer_clear(ed, bp) != TRUE) return FALSE;
    bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    // The && chain stops at the first append that fails, and the loop below then adds nothing
    // more; a partly filled buffer is not popped up.
    bool ok = buffer_append_line(ed, bp, "Qe version:") && buffer_append_line(ed, bp, banner_line().c_str()) &&
              buffer_append_line(ed, bp, "Compile time options:");
    for (const char* line : kOptions) ok = ok && buffer_append_line(ed, bp, line);
    if (!ok) return FALSE;
    Window* wp = popup_buffer(ed, bp);
    if (!wp) return FALSE;
    // Both positions are set: popup_buffer may return a window that already showed this buffer,
    // with its dot elsewhere, while the saved dot belongs to the buffer itself.
    bp->saved_dot = bp->first_line();
    bp->saved_dot_offset = 0;
    wp->dot_line = bp->first_line();
    wp->dot_offset = 0;
    return TRUE;
}

}  // namespace qe
