/*
 * Runs text bytes through the output codec to the terminal, and terminal keys through the input
 * codec to the caller. Both directions keep their progress in ss.kanji between calls: a first byte
 * can wait in display_out for its partner or a shift, and input_second waits for the next key
 * read.
 */
#include "display/terminal_codes.h"

#include "codecs/kanji_state.h"
#include "display/screen_state.h"
#include "codecs/kanji_input.h"
#include "codecs/kanji_output.h"
#include "display/display.h"

namespace qe {

namespace {

auto display_sink(ScreenState& ss) {
    return [&ss](int c) { term_put(ss.term, c); };
}

KanjiSelect display_select(const ScreenState& ss) {
    const KanjiState& k = ss.kanji;
    // Built afresh for each call, so a changed setting counts from the next byte on.
    return {k.to_kanji_display, k.to_ascii_display, true, &k.private_chars, ss.display.ambiguous_width == 2};
}

}  // namespace

void kanji_display_putc(ScreenState& ss, int c) {
    KanjiState& k = ss.kanji;
    kanji_output_byte(k.display_out, k.display_code, display_select(ss), c, display_sink(ss));
}

void kanji_display_shift(ScreenState& ss, int on) {
    KanjiState& k = ss.kanji;
    // A first byte left at a row's end has no partner: it goes out alone.
    kanji_output_lone(k.display_out, k.display_code, display_select(ss), display_sink(ss));
    // Tested after the flush, so a lone byte goes out even in a code without shifts.
    if (!output_row(k.display_code).shifts) return;
    kanji_output_escape(k.display_out, on ? 1 : 0, display_select(ss), display_sink(ss));
}

int kanji_input_getc(ScreenState& ss) {
    KanjiState& k = ss.kanji;
    // Comes before any terminal read, so nothing gets between the two bytes of a pair.
    if (k.input_pending) {
        k.input_pending = false;
        return k.input_second;
    }
    for (;;) {
        int c = term_get(ss.term);
        if (is_function_key(c)) return c;  // decoded from ASCII bytes already
        KeyStep s = kanji_input_step(k.input, k.input_code, c, &k.private_chars);
        // The push-back is a stack: the last byte given back is read first.
        for (int i = s.again_count - 1; i >= 0; --i) term_unget(ss.term, s.again[i]);
        if (s.bell) term_bell(ss.term);
        if (s.ascii_escape) display_update(ss);
        // The byte gave no key yet; read on.
        if (s.key_count == 0) continue;
        if (s.key_count == 2) {
            k.input_second = s.keys[1];
            k.input_pending = true;
        }
        return s.keys[0];
    }
}

// Clears only the flag; the codec's own state in k.input stays.
void kanji_input_reset(ScreenState& ss) { ss.kanji.input_pending = false; }

bool kanji_input_waiting(const KanjiState& k) { return k.input_pending; }

}  // namespace qe
