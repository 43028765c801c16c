/*
 * Starts a new buffer with the editor's default file code, and puts the buffer's current code on
 * screen beside the input and display codes.
 */
#include "japanese/kanji.h"

#include "core/chars.h"
#include "core/editor.h"
#include "display/display.h"

namespace qe {

void kanji_buffer_init(Editor& ed, Buffer* bp) {
    bp->kanji_code = static_cast<int8_t>(ed.kanji.default_fileio_code);
    // Set only for a UTF-8 default; store() clears it even when the same code is chosen.
    bp->kanji_code_default = bp->kanji_code == KANJI_UTF8;
}

int kanji_mode_letters(Editor& ed, const Buffer* bp) {
    screen_put(ed, kanji_letter(bp->kanji_code));
    screen_put(ed, kanji_letter(ed.kanji.input_code));
    screen_put(ed, kanji_letter(ed.kanji.display_code));
    // Three letters plus the colon put last.
    int n = 4;
    // What a save writes besides the text: the byte-order mark, CR LF.
    if (bp->bom && bp->kanji_code == KANJI_UTF8) n += screen_puts(ed, "/BOM");
    if (bp->line_end == LineEnd::CRLF) n += screen_puts(ed, "/CRLF");
    screen_put(ed, ':');
    return n;
}

}  // namespace qe
