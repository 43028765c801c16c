#include "search/regex_engine.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "codecs/chars.h"
#include "text/line.h"

namespace qe {

namespace {

constexpr int MAX_OPEN_GROUPS = 10;
constexpr int FIRST_PROGRAM_SIZE = 40;

// The library's messages as this editor words them.
const char* own_message(const char* msg) {
    static constexpr struct {
        const char* library;
        const char* own;
    } kMessages[] = {
        {"Unmatched ( or \\(", "Unmatched \\("},
        {"Unmatched ) or \\)", "Unmatched \\)"},
        {"Unmatched [, [^, [:, [., or [=", "Premature end of regular expression"},
        {"Premature end of regular expression", "Premature end of regular expression"},
        {"Regular expression too big", "Regular expression too big"},
        {"Memory exhausted", "Memory exhausted"},
    };
    for (const auto& m : kMessages)
        if (std::strcmp(msg, m.library) == 0) return m.own;
    return "Invalid regular expression";
}

// Copies the pattern for the library, with \w and \W spelled as byte sets
// of the letters and digits (the library counts "_" as a word byte too),
// and refuses more than ten groups open at once. A byte set is copied as
// it stands: a backslash in it is an ordinary byte.
const char* prepare(const char* p, std::string& out) {
    int open = 0;
    for (std::size_t i = 0; p[i]; ++i) {
        char c = p[i];
        if (c == '[') {
            std::size_t j = i + 1;
            if (p[j] == '^') ++j;
            if (p[j] == ']') ++j;
            while (p[j] && p[j] != ']') ++j;
            if (!p[j]) {
                out += p + i;  // unterminated: the compiler reports it
                return nullptr;
            }
            out.append(p + i, j - i + 1);
            i = j;
            continue;
        }
        if (c != '\\' || !p[i + 1]) {
            out += c;
            continue;
        }
        char d = p[++i];
        if (d == '(' && ++open > MAX_OPEN_GROUPS) return "Nesting too deep";
        if (d == ')' && open > 0) --open;
        if (d == 'w') out += "[0-9A-Za-z]";
        else if (d == 'W') out += "[^0-9A-Za-z]";
        else (out += c) += d;
    }
    return nullptr;
}

void release(RegexState& rs) {
    if (rs.compiled || rs.buffer.buffer || rs.buffer.fastmap || rs.buffer.translate) regfree(&rs.buffer);
    rs.buffer = re_pattern_buffer{};
    rs.compiled = false;
}

}  // namespace

RegexState::RegexState() {
    registers.num_regs = REGEX_REGISTERS;
    registers.start = starts;
    registers.end = ends;
}

RegexState::~RegexState() { release(*this); }

const char* regex_compile(RegexState& rs, const char* pattern) {
    release(rs);
    std::string prepared;
    if (const char* err = prepare(pattern, prepared)) return err;

    // The library takes over these three blocks; regfree frees them.
    re_pattern_buffer& b = rs.buffer;
    b.buffer = static_cast<decltype(b.buffer)>(std::malloc(FIRST_PROGRAM_SIZE));
    b.allocated = b.buffer ? FIRST_PROGRAM_SIZE : 0;
    b.fastmap = static_cast<char*>(std::malloc(256));
    if (rs.case_fold) {
        b.translate = static_cast<unsigned char*>(std::malloc(256));
        if (b.translate)
            for (int c = 0; c < 256; ++c) b.translate[c] = static_cast<unsigned char>(chars::to_upper(c));
    }
    if (!b.buffer || !b.fastmap || (rs.case_fold && !b.translate)) {
        release(rs);
        return "Memory exhausted";
    }
    re_syntax_options = 0;
    if (const char* msg = re_compile_pattern(prepared.data(), prepared.size(), &b)) {
        release(rs);
        return own_message(msg);
    }
    re_compile_fastmap(&b);
    b.regs_allocated = REGS_FIXED;
    rs.compiled = true;
    return nullptr;
}

bool regex_search_line(RegexState& rs, const Line* lp, int start, int range) {
    if (!rs.compiled) return false;
    const char* text = reinterpret_cast<const char*>(lp->text);
    return re_search(&rs.buffer, text, lp->used, start, range, &rs.registers) >= 0;
}

}  // namespace qe
