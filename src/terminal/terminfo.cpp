// Descriptions from the system's terminfo database, read through ncurses'
// terminfo library and written out as a termcap entry string, so that the
// rest of the driver reads them as it reads any other entry. Parameterised
// strings keep their terminfo form and are expanded by the library.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "terminal/termcap_internal.h"

namespace qe {

namespace {

// The capabilities the driver uses, by their termcap and terminfo names.
struct Mapping {
    const char* termcap;
    const char* terminfo;
};

constexpr Mapping NUMBERS[] = {{"li", "lines"}, {"co", "cols"}, {"sg", "xmc"}};

constexpr Mapping STRINGS[] = {
    {"cm", "cup"},   {"up", "cuu1"},  {"ce", "el"},    {"cd", "ed"},    {"al", "il1"},   {"dl", "dl1"},
    {"AL", "il"},    {"DL", "dl"},    {"cs", "csr"},   {"sr", "ri"},    {"sf", "ind"},   {"do", "cud1"},
    {"so", "smso"},  {"se", "rmso"},  {"ti", "smcup"}, {"te", "rmcup"}, {"ic", "ich1"},  {"IC", "ich"},
    {"dc", "dch1"},  {"DC", "dch"},   {"im", "smir"},  {"ks", "smkx"},  {"ke", "rmkx"},  {"ku", "kcuu1"},
    {"kd", "kcud1"}, {"kl", "kcub1"}, {"kr", "kcuf1"}, {"kh", "khome"}, {"@7", "kend"},  {"kP", "kpp"},
    {"kN", "knp"},   {"kD", "kdch1"}, {"kI", "kich1"}, {"BE", "BE"},    {"BD", "BD"},
};

// A terminfo delay "$<5>", "$<2.5*/>": its length from the '$', or 0.
size_t delay_length(const char* p) {
    if (p[0] != '$' || p[1] != '<') return 0;
    size_t n = 2;
    bool digits = false;
    while ((p[n] >= '0' && p[n] <= '9') || p[n] == '.') {
        digits = true;
        ++n;
    }
    while (p[n] == '*' || p[n] == '/') ++n;
    return digits && p[n] == '>' ? n + 1 : 0;
}

// The value in termcap syntax. A delay is kept as the termcap padding
// prefix (the first one, without the '/'), which is never sent.
std::string termcap_value(const char* s) {
    std::string padding, text;
    for (const char* p = s; *p;) {
        if (size_t n = delay_length(p)) {
            if (padding.empty())
                for (size_t i = 2; i + 1 < n; ++i)
                    if (p[i] != '/') padding += p[i];
            p += n;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p++);
        if (c == 27) {
            text += "\\E";
        } else if (c == ':' || c == '^' || c == '\\' || c < 0x20 || c >= 0x7f) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            text += octal;
        } else {
            text += static_cast<char>(c);
        }
    }
    return padding + text;
}

}  // namespace

int terminfo_entry(TermcapState& tc, char* buffer, const char* name) {
    // The sizes are the program's to measure; the database gives its own.
    use_env(FALSE);
    // One description is loaded at a time: the expansions use the last one.
    if (cur_term) del_curterm(cur_term);
    cur_term = nullptr;
    int error = 0;
    // A hardcopy terminal is still described (and then refused for
    // lacking cursor motion, as any such description is).
    if (setupterm(name, STDOUT_FILENO, &error) != OK && !(error == 1 && cur_term)) {
        if (cur_term) del_curterm(cur_term);
        cur_term = nullptr;
        return 0;
    }
    std::string entry = ":";
    auto add = [&](const std::string& field) {
        // A field that would not fit is left out; the set-up then finds
        // the entry lacking what it needs, or only a key missing.
        if (entry.size() + field.size() + 1 < TERMCAP_ENTRY_SIZE) entry += field + ":";
    };
    for (const Mapping& m : NUMBERS) {
        int v = tigetnum(m.terminfo);
        if (v >= 0) add(std::string(m.termcap) + "#" + std::to_string(v));
    }
    for (const Mapping& m : STRINGS) {
        char* s = tigetstr(m.terminfo);
        if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
        add(std::string(m.termcap) + "=" + termcap_value(s));
    }
    std::memcpy(buffer, entry.c_str(), entry.size() + 1);
    tc.entry = buffer;
    tc.terminfo = true;
    return 1;
}

const char* terminfo_expand(const char* str, int p1, int p2) {
    // Only numbers are passed: a string that takes a string parameter (%s,
    // %l) would be given a number for a pointer, so it is not expanded.
    for (const char* p = std::strchr(str, '%'); p; p = std::strchr(p + 2, '%')) {
        if (p[1] == 's' || p[1] == 'l') return "OOPS";
        if (p[1] == '\0') break;
    }
    // The padding prefix was put in front at reading and stays in front.
    const char* out = tiparm(str, p1, p2);
    return out ? out : "";
}

}  // namespace qe
