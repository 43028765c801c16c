// set-ambiguous-width: how many cells the terminal gives an East Asian
// Ambiguous character (1 or 2). A UTF-8 terminal set up for Japanese often
// draws them two cells wide; the display then sends them without the space
// that keeps a one-cell character in its two cells.
#include "core/editor.h"
#include "display/display.h"
#include "display/echo.h"

namespace qe {

int set_ambiguous_width(Editor& ed, int flags, int count) {
    int width = count;
    if (!(flags & arg::ANY)) {
        char reply[16];
        int s = echo_read(ed, "Ambiguous width (1 or 2): ", reply, sizeof reply);
        if (s != TRUE) return s;
        width = (reply[0] == '1' || reply[0] == '2') && reply[1] == '\0' ? reply[0] - '0' : 0;
    }
    if (width != 1 && width != 2) {
        echo_print(ed, "Ambiguous width must be 1 or 2");
        return FALSE;
    }
    ed.display.ambiguous_width = width;
    ed.display.full_redraw = true;
    return TRUE;
}

}  // namespace qe
