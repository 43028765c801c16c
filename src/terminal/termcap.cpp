// The termcap reader: entry lookup with continuation lines and tc
// references, capability queries, cursor-motion expansion and output of
// capability strings.
#include "terminal/termcap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "terminal/counts.h"
#include "terminal/termcap_internal.h"

namespace qe {

namespace {

constexpr int LINE_SIZE = 1024;   // lines arrive in pieces of at most 1023 bytes
constexpr int MAX_TC_PASSES = 32;  // bound on tc chains

[[noreturn]] void fatal(const char* message) {
    std::fprintf(stderr, "termcap: %s\n", message);
    std::exit(1);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One line (or one piece of an overlong line), cut at its first CR or LF,
// with a trailing backslash removed and noted.
struct Line {
    char text[LINE_SIZE];
    size_t length = 0;
    bool continued = false;
};

bool read_line(FILE* file, Line& line) {
    if (std::fgets(line.text, LINE_SIZE, file) == nullptr) return false;
    line.length = std::strcspn(line.text, "\r\n");
    line.continued = line.length > 0 && line.text[line.length - 1] == '\\';
    if (line.continued) --line.length;
    line.text[line.length] = '\0';
    return true;
}

// Appends n bytes to out, which holds length bytes of its capacity.
void append(char* out, size_t& length, size_t capacity, const char* text, size_t n) {
    if (n >= capacity - length) fatal("tcbuf too long");
    std::memcpy(out + length, text, n);
    length += n;
    out[length] = '\0';
}

// Does one of the '|'-separated names in [names, end) equal name?
bool names_match(const char* names, const char* end, const char* name) {
    const size_t wanted = std::strlen(name);
    const char* field = names;
    while (true) {
        const char* bar = static_cast<const char*>(std::memchr(field, '|', end - field));
        const char* field_end = bar ? bar : end;
        if (static_cast<size_t>(field_end - field) == wanted &&
            std::memcmp(field, name, wanted) == 0)
            return true;
        if (!bar) return false;
        field = bar + 1;
    }
}

// Reads the entry for name from file into out (capacity bytes). 1 found,
// 0 not found (out is then "").
int read_entry(FILE* file, char* out, size_t capacity, const char* name) {
    size_t length = 0;
    out[0] = '\0';
    Line line;
    while (true) {
        if (!read_line(file, line)) {
            out[0] = '\0';
            return 0;
        }
        if (!is_letter(line.text[0])) continue;
        const char* end = line.text + line.length;
        const char* colon = std::strchr(line.text, ':');
        if (!colon && !std::strchr(line.text, '|')) continue;
        const char* names_end = colon ? colon : end;
        if (!names_match(line.text, names_end, name)) continue;
        append(out, length, capacity, names_end, end - names_end);
        break;
    }
    while (line.continued) {
        if (!read_line(file, line)) fatal("unexpected eof");
        const char* text = line.text + std::strspn(line.text, " \t");
        if (*text == '\0' || *text == '#') continue;
        append(out, length, capacity, text, std::strlen(text));
    }
    return 1;
}

// The first ':' at or after p that opens a field, or null at the entry's
// end. Inside a field a backslash or a caret takes the next character with
// it, so "\:" and "^:" stay inside their value.
const char* field_start(const char* p) {
    for (; *p != '\0' && *p != ':'; ++p)
        if ((*p == '\\' || *p == '^') && p[1] != '\0') ++p;
    return *p == ':' ? p : nullptr;
}

// The first field of the current entry that begins with the name: points at
// the type character after the name, or null. Only the start of a field
// counts, never a ':' inside an earlier value.
const char* find_capability(const TermcapState& tc, const char* name) {
    if (tc.entry == nullptr || name[0] == '\0' || name[1] == '\0') return nullptr;
    for (const char* p = field_start(tc.entry); p != nullptr; p = field_start(p + 1))
        if (p[1] == name[0] && p[2] == name[1]) return p + 3;
    return nullptr;
}

// Reads name into out from a freshly opened source. -1 when it cannot be
// opened.
int read_from_source(TermcapOpener open, const void* context, char* out, size_t capacity,
                     const char* name) {
    FILE* file = open(context);
    if (file == nullptr) return -1;
    const int found = read_entry(file, out, capacity, name);
    std::fclose(file);
    return found;
}

}  // namespace

FILE* termcap_open_file(const void* context) {
    return std::fopen(static_cast<const char*>(context), "r");
}

FILE* termcap_open_text(const void* context) {
    // Opened read-only, so the text is never written through the stream.
    char* text = const_cast<char*>(static_cast<const char*>(context));
    return fmemopen(text, std::strlen(text), "r");
}

int termcap_entry_from(TermcapState& tc, char* buffer, const char* name,
                       TermcapOpener open, const void* context) {
    int result = read_from_source(open, context, buffer, TERMCAP_ENTRY_SIZE, name);
    if (result != 1) return result;
    tc.entry = buffer;

    std::vector<std::string> seen{name};
    for (int pass = 0;; ++pass) {
        const char* type = find_capability(tc, "tc");
        if (type == nullptr || *type != '=') return result;
        char* field = buffer + (type - 2 - buffer);  // the 't' of "tc"
        char* value = field + 3;
        value[std::strcspn(value, ":")] = '\0';
        std::string next = value;  // the read below overwrites the value
        bool repeated = false;
        for (const std::string& s : seen) repeated = repeated || s == next;
        if (repeated || pass >= MAX_TC_PASSES) {
            *field = '\0';
            return 0;
        }
        seen.push_back(next);
        const size_t offset = field - buffer;
        result = read_from_source(open, context, field, TERMCAP_ENTRY_SIZE - offset,
                                  next.c_str());
        if (result != 1) return result;
    }
}

int termcap_entry(TermcapState& tc, char* buffer, const char* name) {
    const char* before = tc.entry;
    const bool before_terminfo = tc.terminfo;
    tc.terminfo = false;
    const char* env = std::getenv("TERMCAP");
    if (env && *env && *env != '/') {
        // The entry itself; one for another terminal sends the lookup on.
        if (termcap_entry_from(tc, buffer, name, termcap_open_text, env) == 1) return 1;
        env = nullptr;
    }
    tc.entry = nullptr;
    const int from_file = termcap_entry_from(tc, buffer, name, termcap_open_file, env ? env : "/etc/termcap");
    // Found there, whole or cut where a tc reference was missing.
    if (tc.entry != nullptr) return from_file;
    if (terminfo_entry(tc, buffer, name) == 1) return 1;
    if (termcap_entry_from(tc, buffer, name, termcap_open_text, termcap_builtin()) == 1) return 1;
    // Found nowhere: the current entry stays what it was. A missing
    // /etc/termcap is no failure of its own, the other sources were read.
    tc.entry = before;
    tc.terminfo = before_terminfo;
    return env ? from_file : std::max(from_file, 0);
}

int termcap_number(const TermcapState& tc, const char* name) {
    const char* p = find_capability(tc, name);
    if (p == nullptr || *p != '#') return -1;
    int value = 0;
    for (++p; *p != '\0' && *p != ':'; ++p) value = saturating_add(saturating_mul(value, 10), *p - '0');
    return value;
}

char* termcap_string(const TermcapState& tc, const char* name, char** area, const char* area_end) {
    const char* p = find_capability(tc, name);
    if (p == nullptr || *p != '=' || *area == nullptr) return nullptr;
    char* start = *area;
    char* out = start;
    for (++p; *p != '\0' && *p != ':';) {
        int c = static_cast<unsigned char>(*p++);
        if (c == '^') {
            if (*p == '\0') break;
            c = static_cast<unsigned char>(*p++) & 0x1F;
        } else if (c == '\\') {
            if (*p == '\0') break;
            c = static_cast<unsigned char>(*p++);
            if (c >= '0' && c <= '7') {
                int v = c - '0';
                for (int i = 0; i < 2 && *p >= '0' && *p <= '7'; ++i) v = v * 8 + (*p++ - '0');
                c = v & 0xFF;
            } else {
                switch (c) {
                    case 'E': c = 27; break;
                    case 'b': c = 8; break;
                    case 'f': c = 12; break;
                    case 'n': c = 10; break;
                    case 'r': c = 13; break;
                    case 't': c = 9; break;
                    default: break;  // the character itself
                }
            }
        }
        if (c == 0) break;  // a zero byte ends the string
        if (area_end - out < 2) {  // no room for this byte and the terminator
            *area = nullptr;
            return nullptr;
        }
        *out++ = static_cast<char>(c);
    }
    if (area_end - out < 1) {
        *area = nullptr;
        return nullptr;
    }
    *out++ = '\0';
    *area = out;
    return start;
}

const char* termcap_goto(TermcapState& tc, const char* str, int column, int row) {
    char* result = tc.goto_result;
    if (tc.terminfo) {
        // The row is the first parameter, as the termcap directives take it.
        std::snprintf(result, TERMCAP_GOTO_SIZE, "%s", terminfo_expand(str, row, column));
        return result;
    }
    size_t length = 0;
    // Keeps room for the terminating zero; excess output is dropped.
    auto put = [&](int byte) {
        if (length < TERMCAP_GOTO_SIZE - 1) result[length++] = static_cast<char>(byte);
    };
    auto put_decimal = [&](int value, int width) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%0*d", width, value);
        for (const char* d = digits; *d; ++d) put(*d);
    };
    auto oops = [&]() {
        std::strcpy(result, "OOPS");
        return result;
    };

    int values[2] = {row, column};
    int current = 0;  // index into values: the row until something is output
    for (const char* p = str; *p != '\0'; ++p) {
        if (*p != '%') {
            put(static_cast<unsigned char>(*p));
            continue;
        }
        int& value = values[current];
        switch (*++p) {
            case '%': put('%'); break;
            case 'd': put_decimal(value, 1); current = 1; break;
            case '2': put_decimal(value, 2); current = 1; break;
            case '3': put_decimal(value, 3); current = 1; break;
            case '.': put(value); current = 1; break;
            case '+':
                if (p[1] == '\0') return oops();
                put(saturating_add(value, static_cast<unsigned char>(*++p)));
                current = 1;
                break;
            case '>':
                if (p[1] == '\0' || p[2] == '\0') return oops();
                if (value > static_cast<unsigned char>(p[1])) value = saturating_add(value, static_cast<unsigned char>(p[2]));
                p += 2;
                break;
            case 'B': value = saturating_add(value, saturating_mul(value / 10, 6)); break;
            case 'D': value = saturating_add(value, -2 * (value % 16)); break;
            case 'i':
                values[0] = saturating_add(values[0], 1);
                values[1] = saturating_add(values[1], 1);
                break;
            case 'n': values[0] ^= 0x60; values[1] ^= 0x60; break;
            case 'r': std::swap(values[0], values[1]); break;
            default: return oops();  // also a '%' ending the string
        }
    }
    result[length] = '\0';
    return result;
}

void termcap_put(const char* str, int /*affected*/, ByteSink sink, void* context) {
    const char* p = str;
    while ((*p >= '0' && *p <= '9') || *p == '.' || *p == '*') ++p;
    for (; *p != '\0'; ++p) sink(context, static_cast<unsigned char>(*p));
}

}  // namespace qe
