// Questions and the replies typed to them on the echo line: the keys come
// through the keyboard (or a reply feed), a macro being defined records
// the replies and a replayed one gives them back. The echo line itself
// (display/echo.h) draws them.
#pragma once

#include <cstdarg>

#include "core/defs.h"
#include "display/echo.h"

namespace qe {

struct Editor;

namespace reply {
inline constexpr int COMMANDS = 0x01;  // complete command names
inline constexpr int BUFFERS = 0x02;   // complete buffer names
inline constexpr int FILES = 0x04;     // complete file names
inline constexpr int FRESH = 0x08;     // always start at column 0
inline constexpr int RETURN = 0x10;    // send a carriage return after the reply
inline constexpr int KINDS = 0x07;
}  // namespace reply

int echo_y_or_n(Editor& ed, const char* question);
int echo_yes_or_no(Editor& ed, const char* question);
int echo_read(Editor& ed, const char* prompt, char* buf, int cap, ...);
int echo_read_flags(Editor& ed, const char* prompt, char* buf, int cap, int flags, ...);
int echo_read_vflags(Editor& ed, const char* prompt, char* buf, int cap, int flags, va_list ap);
// The next prompt takes `s` as its reply without asking.
void echo_preset_reply(Editor& ed, const char* s);
// The next key of a reply feed (C-g when there is none); ed.echo.feed is set.
KeyCode echo_feed_key(Editor& ed);

}  // namespace qe
