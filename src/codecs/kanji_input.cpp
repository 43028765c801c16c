/*
 * Turns raw keyboard bytes into EUC keys, one byte a call. kanji_input_step looks up the code's
 * row and runs its step, which either answers at once or keeps the byte in KanjiInput and returns
 * an empty KeyStep. The caller must therefore pass the same KanjiInput each time, and feed in
 * again whatever comes back in `again`.
 */
#include "codecs/kanji_input.h"

#include "codecs/chars.h"
#include "codecs/kanji_codes.h"

namespace qe {

namespace {

constexpr int ESC = 0x1b;

KeyStep pair(int e1, int e2) {
    KeyStep s;
    s.keys[0] = e1;
    s.keys[1] = e2;
    s.key_count = 2;
    return s;
}

KeyStep single(int c) {
    KeyStep s;
    s.keys[0] = c;
    s.key_count = 1;
    return s;
}

KeyStep nothing() { return {}; }

// An escape sequence of JIS: ESC "$" "@"/"B" into kanji, ESC "(" "B"/"J"/"H"
// back to ASCII. Anything else gives ESC, and the bytes after it are read
// again as they came.
KeyStep jis_escape(KanjiInput& in, int c) {
    // held[0] is ESC and one or two bytes are held on entry, so this third slot is the last one
    // needed.
    in.held[in.held_count++] = c;
    if (in.held_count == 2 && (c == '$' || c == '(')) return nothing();
    KeyStep s = single(ESC);
    if (in.held_count == 3) {
        int b = in.held[1];
        bool kanji_in = b == '$' && jis_kanji_final(c);
        bool ascii_in = b == '(' && jis_ascii_final(c);
        if (kanji_in || ascii_in) {
            in.held_count = 0;
            in.shift = kanji_in ? 1 : 0;
            KeyStep e;
            e.ascii_escape = ascii_in;
            return e;
        }
    }
    // ESC itself goes out as a key, so the replay starts at 1. For ESC "[" that is "[" alone; for
    // a failed ESC "$" "x" it is both bytes, which fills `again`.
    for (int i = 1; i < in.held_count; ++i) s.again[s.again_count++] = in.held[i];
    in.held_count = 0;
    return s;
}

}  // namespace

KeyStep input_jis_step(KanjiInput& in, int c, PrivateChars*) {
    // Tested before the pair below, since a held ESC also makes held_count 1 and would be taken
    // for a first byte.
    if (in.held_count > 0 && in.held[0] == ESC) return jis_escape(in, c);
    if (in.held_count == 1) {
        in.held_count = 0;
        // Setting bit 7 turns JIS into EUC: 0x30 0x21 gives 0xb0 0xa1.
        return pair(in.held[0] | 0x80, c | 0x80);
    }
    if (c == ESC) {
        in.held[0] = c;
        in.held_count = 1;
        return nothing();
    }
    if (in.shift) {
        in.held[0] = c;
        in.held_count = 1;
        return nothing();
    }
    return single(c);
}

namespace {

// A first byte waits for the byte after it; `to_euc` makes the pair.
template <class ToEuc>
KeyStep two_byte_step(KanjiInput& in, int c, bool first, ToEuc&& to_euc) {
    // With a byte held, `first` is ignored: c completes the pair whatever it is.
    if (in.held_count == 1) {
        in.held_count = 0;
        int e1, e2;
        to_euc(in.held[0], c, &e1, &e2);
        return pair(e1, e2);
    }
    if (!first) return single(c);
    in.held[0] = c;
    in.held_count = 1;
    return nothing();
}

}  // namespace

KeyStep input_sjis_step(KanjiInput& in, int c, PrivateChars*) { return two_byte_step(in, c, sjis_lead(c), sjis_to_euc_pair); }

KeyStep input_euc_step(KanjiInput& in, int c, PrivateChars*) {
    return two_byte_step(in, c, chars::is_kanji(c), [](int a, int b, int* e1, int* e2) {
        *e1 = a;
        *e2 = b;
    });
}

KeyStep input_utf8_step(KanjiInput& in, int c, PrivateChars* extra) {
    KeyStep s;
    switch (utf8_step(in.utf8, c)) {
    case Utf8Step::More: return s;
    case Utf8Step::Bad: s.bell = true; return s;
    // Here c is not part of the broken sequence, so it is read again as a fresh start.
    case Utf8Step::BadRetry:
        s.bell = true;
        s.again[s.again_count++] = c;
        return s;
    case Utf8Step::Char: break;
    }
    uint32_t cp = in.utf8.cp;
    if (cp < 0x80) return single(static_cast<int>(cp));
    int e1, e2;
    if (!unicode_pair(extra, cp, &e1, &e2)) {
        s.bell = true;
        return s;
    }
    return pair(e1, e2);
}

KeyStep kanji_input_step(KanjiInput& in, int code, int c, PrivateChars* extra) {
    const KanjiCodeRow* row = kanji_code_row(code);
    // A code without a row or an input step passes its bytes through unchanged.
    return row && row->input ? row->input(in, c, extra) : single(c);
}

}  // namespace qe
