#include "japanese/kanji.h"

#include "core/chars.h"
#include "core/editor.h"
#include "japanese/kanji_output.h"
#include "screen/display.h"

namespace qe {

void kanji_buffer_init(Editor& ed, Buffer* bp) { bp->kanji_code = static_cast<int8_t>(ed.kanji.default_fileio_code); }

namespace {

auto display_sink(Editor& ed) {
    return [&ed](int c) { term_put(ed, c); };
}

KanjiSelect display_select(const KanjiState& k) { return {k.to_kanji_display, k.to_ascii_display}; }

}  // namespace

void kanji_display_putc(Editor& ed, int c) {
    KanjiState& k = ed.kanji;
    kanji_output_byte(k.display_out, k.display_code, display_select(k), c, display_sink(ed));
}

void kanji_display_shift(Editor& ed, int on) {
    KanjiState& k = ed.kanji;
    KanjiOutput& out = k.display_out;
    // A first byte left at a row's end has no partner: send it as it is.
    if (out.pending) {
        term_put(ed, out.pending);
        out.pending = 0;
    }
    if (k.display_code != KANJI_JIS) return;
    kanji_output_escape(out, on ? 1 : 0, display_select(k), display_sink(ed));
}

int kanji_input_getc(Editor& ed) {
    KanjiState& k = ed.kanji;
    if (k.input_pending) {
        k.input_pending = false;
        return k.input_second;
    }
    for (;;) {
        int c = term_get(ed);
        if (is_function_key(c)) return c;  // decoded from ASCII bytes already
        if (k.input_code == KANJI_JIS) {
            if (c == 0x1b) {
                int b = term_get(ed);
                if (b == '$' || b == '(') {
                    int f = term_get(ed);
                    bool kanji_in = b == '$' && jis_kanji_final(f);
                    bool ascii_in = b == '(' && jis_ascii_final(f);
                    if (kanji_in) {
                        k.input_shift = 1;
                        continue;
                    }
                    if (ascii_in) {
                        k.input_shift = 0;
                        display_update(ed);
                        continue;
                    }
                    term_unget(ed, f);
                }
                term_unget(ed, b);
                return 0x1b;
            }
            if (k.input_shift) {
                int d = term_get(ed);
                k.input_second = d | 0x80;
                k.input_pending = true;
                return c | 0x80;
            }
            return c;
        }
        if (k.input_code == KANJI_SJIS && sjis_lead(c)) {
            int e1, e2;
            sjis_to_euc_pair(c, term_get(ed), &e1, &e2);
            k.input_second = e2;
            k.input_pending = true;
            return e1;
        }
        if (k.input_code == KANJI_EUC && chars::is_kanji(c)) {
            k.input_second = term_get(ed);
            k.input_pending = true;
            return c;
        }
        return c;
    }
}

void kanji_input_reset(Editor& ed) { ed.kanji.input_pending = false; }

int kanji_mode_letters(Editor& ed, const Buffer* bp) {
    screen_put(ed, kanji_letter(bp->kanji_code));
    screen_put(ed, kanji_letter(ed.kanji.input_code));
    screen_put(ed, kanji_letter(ed.kanji.display_code));
    screen_put(ed, ':');
    return 4;
}

}  // namespace qe
