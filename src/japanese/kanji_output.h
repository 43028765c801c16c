// The byte-by-byte output conversion from EUC, shared by the file writer and
// the display. `put` writes one byte to wherever the output goes; it is a
// template parameter so that the compiler inlines the whole step.
#pragma once

#include "core/chars.h"
#include "japanese/kanji.h"

namespace qe {

// The final bytes of the two JIS escapes in use.
struct KanjiSelect {
    int to_kanji;
    int to_ascii;
};

template <class Put>
inline void kanji_output_escape(KanjiOutput& out, int on, KanjiSelect sel, Put&& put) {
    if (on == out.shift) return;
    put(0x1b);
    put(on ? '$' : '(');
    put(on ? sel.to_kanji : sel.to_ascii);
    out.shift = on;
}

// A 2-byte character in the code.
template <class Put>
inline void kanji_output_pair(KanjiOutput& out, int code, KanjiSelect sel, int first, int second, Put&& put) {
    switch (code) {
    case KANJI_JIS:
        kanji_output_escape(out, 1, sel, put);
        put(first & 0x7f);
        put(second & 0x7f);
        break;
    case KANJI_SJIS: {
        int s1, s2;
        euc_to_sjis(first, second, &s1, &s2);
        put(s1);
        put(s2);
        break;
    }
    default:
        put(first);
        put(second);
        break;
    }
}

// A character of one byte; it ends a JIS kanji run.
template <class Put>
inline void kanji_output_single(KanjiOutput& out, int code, KanjiSelect sel, int c, Put&& put) {
    if (code == KANJI_JIS) kanji_output_escape(out, 0, sel, put);
    put(c);
}

// One buffer byte: a first byte waits for its partner.
template <class Put>
inline void kanji_output_byte(KanjiOutput& out, int code, KanjiSelect sel, int c, Put&& put) {
    c &= 0xff;
    if (out.pending) {
        int first = out.pending;
        out.pending = 0;
        kanji_output_pair(out, code, sel, first, c, put);
    } else if (chars::is_kanji(c)) {
        out.pending = c;
    } else {
        kanji_output_single(out, code, sel, c, put);
    }
}

}  // namespace qe
