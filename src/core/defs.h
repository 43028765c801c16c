// Basic vocabulary shared by every subsystem: command results, flag bits,
// key codes and the command function type. The results come from the text
// layer (text/status.h), the key codes and the count arithmetic from the
// terminal layer, which need them themselves.
#pragma once

#include <cstdint>

#include "terminal/counts.h"
#include "terminal/keys.h"
#include "text/status.h"

namespace qe {

struct Editor;

// A command takes the editor, a flag word and a repeat count.
using CommandFn = int (*)(Editor&, int flags, int count);

// Bits of a command's flag word.
namespace arg {
inline constexpr int UNIVERSAL = 0x01;  // argument from universal-argument
inline constexpr int NEGATIVE = 0x02;   // argument from negative-argument
inline constexpr int DIGITS = 0x04;     // argument typed in digits
inline constexpr int ANY = 0x07;        // any argument bit: an argument was given
inline constexpr int QUIET = 0x08;      // internal call: show no ordinary messages
}  // namespace arg

// Bits of the this-command and last-command flag words.
namespace cmdflag {
inline constexpr int LINE_MOTION = 0x01;   // keep one goal column over a run
inline constexpr int KILL = 0x02;          // consecutive kills accumulate
inline constexpr int MACRO_INSERT = 0x04;  // typed text joins the macro's text line
inline constexpr int TYPING = 0x08;        // self-insertion: the next may join its undo step
inline constexpr int UNDO = 0x10;          // a run of undos goes on further back
}  // namespace cmdflag

}  // namespace qe
