// The terminal's kanji conversions: text bytes (EUC) to the display code,
// keys from the keyboard code to EUC. The codecs are the pure ones of
// japanese/; these run them over the terminal's output and input.
#pragma once

namespace qe {

struct Editor;

// Sends one text byte to the terminal in the display code.
void kanji_display_putc(Editor& ed, int c);
// Flushes a first byte left without its partner, then, on a JIS terminal,
// puts the shift to kanji (on) or ASCII.
void kanji_display_shift(Editor& ed, int on);
// The next key from the terminal, in EUC.
int kanji_input_getc(Editor& ed);
// Drops the second byte of a pair not yet handed on.
void kanji_input_reset(Editor& ed);

}  // namespace qe
