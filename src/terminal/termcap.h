// A small reader for termcap-format terminal descriptions.
//
// termcap_entry finds a terminal's description and makes it the current
// entry. The sources, in order: TERMCAP when it holds an entry itself (text
// not beginning with "/", as GNU screen sets it) whose names include the
// terminal's; the termcap file TERMCAP names, else /etc/termcap; the
// system's terminfo database; the descriptions built into the program. A
// termcap entry has its continuation lines and tc references joined. The
// entry string starts at the ':' after the names: ":co#80:li#24:cm=...:".
// A terminfo description is written in the same form, its parameterised
// strings kept in terminfo syntax (termcap_goto expands them as such).
#pragma once

namespace qe {

inline constexpr int TERMCAP_ENTRY_SIZE = 1024;
inline constexpr int TERMCAP_GOTO_SIZE = 64;

struct TermcapState {
    const char* entry = nullptr;           // current entry, owned by the caller
    bool terminfo = false;                 // the entry came from the terminfo database
    char goto_result[TERMCAP_GOTO_SIZE] = {};  // overwritten by every expansion
};

// 1 found, 0 not found, -1 the file cannot be opened. buffer holds
// TERMCAP_ENTRY_SIZE bytes.
int termcap_entry(TermcapState& tc, char* buffer, const char* name);
int termcap_number(const TermcapState& tc, const char* name);
// The decoded string, stored at *area, which then points past its NUL; null
// when name is not a string capability. The area ends at area_end: a string
// that does not fit is not stored, the result is null and *area becomes null
// (so later strings are not stored either and the caller can tell).
char* termcap_string(const TermcapState& tc, const char* name, char** area, const char* area_end);
const char* termcap_goto(TermcapState& tc, const char* str, int column, int row);

using ByteSink = void (*)(void* context, int byte);
// Sends str without its padding prefix.
void termcap_put(const char* str, int affected, ByteSink sink, void* context);

// The built-in database in termcap format.
const char* termcap_builtin();

}  // namespace qe
