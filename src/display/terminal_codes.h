// The terminal's kanji conversions: text bytes (EUC) to the display code,
// keys from the keyboard code to EUC. The codecs are the pure ones of
// japanese/; these run them over the terminal's output and input.
#pragma once

namespace qe {

struct ScreenState;
struct KanjiState;

// A C1 control byte (0x80..0x9F) that is no part of a 2-byte character is
// never sent as it is: a terminal in an 8-bit code would act on it (0x9B
// begins a control sequence). It is shown in two cells, '~' and the
// byte XOR 0xC0 (0x9B shows as ~[), as a control character is shown with '^'.
inline bool is_c1_control(int c) { return c >= 0x80 && c <= 0x9f; }
inline constexpr int C1_MARK = '~';
inline int c1_letter(int c) { return c ^ 0xc0; }

// Sends one text byte to the terminal in the display code.
void kanji_display_putc(ScreenState& ss, int c);
// Flushes a first byte left without its partner, then, on a JIS terminal,
// puts the shift to kanji (on) or ASCII.
void kanji_display_shift(ScreenState& ss, int on);
// The next key from the terminal, in EUC.
int kanji_input_getc(ScreenState& ss);
// Drops the second byte of a pair not yet handed on.
void kanji_input_reset(ScreenState& ss);
// True while the second byte of a pair waits to be handed on.
bool kanji_input_waiting(const KanjiState& k);

}  // namespace qe
