// The byte-by-byte output conversion from EUC, shared by the file writer and
// the display, with each code's form from its row of the codes' table.
// `put` writes one byte to wherever the output goes; it is a template
// parameter so that the compiler inlines the whole step.
#pragma once

#include "codecs/chars.h"
#include "codecs/kanji_codes.h"
#include "codecs/private_chars.h"
#include "codecs/unicode.h"

namespace qe {

// The final bytes of the two JIS escapes in use, whether the output goes
// to a terminal (there every 2-byte character keeps its two cells, no
// 8-bit byte goes out alone in UTF-8, and a character the terminal cannot
// show is the geta mark), and the private pairs in use.
struct KanjiSelect {
    int to_kanji;
    int to_ascii;
    bool terminal = false;
    const PrivateChars* extra = nullptr;
    bool ambiguous_wide = false;  // the terminal draws East Asian Ambiguous characters two cells wide
};

// Shown on a UTF-8 terminal for a byte 0x80..0xFF that is no part of a
// character.
inline constexpr int LONE_BYTE_MARK = '?';

template <class Put>
inline void put_utf8(uint32_t cp, Put&& put) {
    unsigned char u[4];
    int n = utf8_encode(cp, u);
    for (int i = 0; i < n; ++i) put(u[i]);
}

// A pair in UTF-8. On a terminal one that has no character, or one that
// takes no cell of its own, shows as the geta mark, and a character drawn
// one cell wide is followed by a space. In a file a pair with no character
// goes out as it is.
template <class Put>
inline void utf8_output_pair(KanjiSelect sel, int first, int second, Put&& put) {
    uint32_t cp = pair_unicode(sel.extra, first, second);
    if (!sel.terminal) {
        if (cp) {
            put_utf8(cp, put);
        } else {
            put(first);
            put(second);
        }
        return;
    }
    if (!cp || unicode_zero_width(cp)) cp = GETA_MARK;
    put_utf8(cp, put);
    if (unicode_cells(cp) < 2 && !(sel.ambiguous_wide && unicode_ambiguous(cp))) put(' ');
}

// The geta mark as an EUC pair.
inline constexpr int GETA_FIRST = 0xa2;
inline constexpr int GETA_SECOND = 0xae;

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
    const KanjiCodeRow& row = output_row(code);
    // A private pair means nothing to a terminal in a code that cannot hold
    // it, and a second byte outside 0xA1..0xFE is no character (sent as it
    // is, or with bit 7 cleared in JIS, it would be a control byte).
    if (sel.terminal && !row.holds_any &&
        ((sel.extra && private_char(*sel.extra, first, second)) || second < 0xa1 || second == 0xff)) {
        first = GETA_FIRST;
        second = GETA_SECOND;
    }
    if (row.shifts) kanji_output_escape(out, 1, sel, put);
    if (!row.encode_pair) {
        put(first);
        put(second);
        return;
    }
    unsigned char bytes[KANJI_PAIR_BYTES];
    int n = row.encode_pair(sel, first, second, bytes);
    for (int i = 0; i < n; ++i) put(bytes[i]);
}

// A character of one byte; it ends a kanji run of a code that shifts.
template <class Put>
inline void kanji_output_single(KanjiOutput& out, int code, KanjiSelect sel, int c, Put&& put) {
    const KanjiCodeRow& row = output_row(code);
    if (row.shifts) kanji_output_escape(out, 0, sel, put);
    put(row.marks_lone_bytes && sel.terminal && c >= 0x80 ? LONE_BYTE_MARK : c);
}

// A first byte left pending with no partner goes out alone.
template <class Put>
inline void kanji_output_lone(KanjiOutput& out, int code, KanjiSelect sel, Put&& put) {
    if (!out.pending) return;
    int c = out.pending;
    out.pending = 0;
    put(output_row(code).marks_lone_bytes && sel.terminal ? LONE_BYTE_MARK : c);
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

// The pair forms of the codes' rows, into `out` (at most KANJI_PAIR_BYTES).
int encode_jis_pair(const KanjiSelect& sel, int first, int second, unsigned char* out);
int encode_sjis_pair(const KanjiSelect& sel, int first, int second, unsigned char* out);
int encode_utf8_pair(const KanjiSelect& sel, int first, int second, unsigned char* out);

}  // namespace qe
