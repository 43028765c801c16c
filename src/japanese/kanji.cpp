#include "japanese/kanji.h"

#include "core/chars.h"
#include "core/editor.h"
#include "screen/display.h"

namespace qe {

void euc_to_sjis(int e1, int e2, int* s1, int* s2) {
    int j1 = e1 & 0x7f;
    int j2 = e2 & 0x7f;
    if (j1 > 0x5e) j1 += 0x80;
    if (j1 % 2 == 0) {
        *s1 = ((j1 - 0x30) / 2 + 0x88) & 0xff;
        *s2 = (j2 + 0x7e) & 0xff;
    } else {
        if (j2 > 0x5f) j2 += 1;
        *s1 = ((j1 - 0x31) / 2 + 0x89) & 0xff;
        *s2 = (j2 + 0x1f) & 0xff;
    }
}

void sjis_to_euc_pair(int s1, int s2, int* e1, int* e2) {
    int t = s1 > 0xdf ? s1 - 0x40 : s1;
    if (s2 < 0x9f) {
        if (s2 > 0x7e) s2 -= 1;
        *e1 = (2 * t - 0x61) & 0xff;
        *e2 = (s2 + 0x61) & 0xff;
    } else {
        *e1 = (2 * t - 0x60) & 0xff;
        *e2 = (s2 + 2) & 0xff;
    }
}

void kanji_buffer_init(Editor& ed, Buffer* bp) { bp->kanji_code = static_cast<int8_t>(ed.kanji.default_fileio_code); }

namespace {

void escape(Editor& ed, int intermediate, int final) {
    term_put(ed, 0x1b);
    term_put(ed, intermediate);
    term_put(ed, final);
}

}  // namespace

void kanji_display_putc(Editor& ed, int c) {
    KanjiState& k = ed.kanji;
    KanjiOutput& out = k.display_out;
    c &= 0xff;
    if (!out.pending) {
        if (chars::is_kanji(c)) {
            out.pending = c;
            return;
        }
        if (k.display_code == KANJI_JIS && out.shift) {
            escape(ed, '(', k.to_ascii_display);
            out.shift = 0;
        }
        term_put(ed, c);
        return;
    }
    int first = out.pending;
    out.pending = 0;
    switch (k.display_code) {
    case KANJI_JIS:
        if (!out.shift) {
            escape(ed, '$', k.to_kanji_display);
            out.shift = 1;
        }
        term_put(ed, first & 0x7f);
        term_put(ed, c & 0x7f);
        break;
    case KANJI_SJIS: {
        int s1, s2;
        euc_to_sjis(first, c, &s1, &s2);
        term_put(ed, s1);
        term_put(ed, s2);
        break;
    }
    default:
        term_put(ed, first);
        term_put(ed, c);
        break;
    }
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
    if (on && !out.shift) {
        escape(ed, '$', k.to_kanji_display);
        out.shift = 1;
    } else if (!on && out.shift) {
        escape(ed, '(', k.to_ascii_display);
        out.shift = 0;
    }
}

int kanji_input_getc(Editor& ed) {
    KanjiState& k = ed.kanji;
    if (k.input_pending) {
        k.input_pending = false;
        return k.input_second;
    }
    for (;;) {
        int c = term_get(ed);
        if (k.input_code == KANJI_JIS) {
            if (c == 0x1b) {
                int b = term_get(ed);
                if (b == '$' || b == '(') {
                    int f = term_get(ed);
                    bool kanji_in = b == '$' && (f == '@' || f == 'B');
                    bool ascii_in = b == '(' && (f == 'B' || f == 'J' || f == 'H');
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
    auto letter = [](int code) { return (code >= 0 && code <= 5) ? KANJI_LETTERS[code] : '-'; };
    screen_put(ed, letter(bp->kanji_code));
    screen_put(ed, letter(ed.kanji.input_code));
    screen_put(ed, letter(ed.kanji.display_code));
    screen_put(ed, ':');
    return 4;
}

}  // namespace qe
