#include "core/manpage.h"

namespace qe {

std::string roff_literal(const std::string& line) {
    std::string out;
    // A control character at the start of a line would make it a request.
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out += "\\&";
    for (char c : line) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    return out;
}

std::string manpage_key_tables(const std::vector<std::string>& binding_lines) {
    std::string out = ".PP\n.nf\n";
    bool first = true;
    for (const std::string& line : binding_lines) {
        if (line.empty()) {
            // Each map's bindings begin with an empty line: a break in between.
            if (!first) out += ".sp\n";
            first = false;
            continue;
        }
        out += roff_literal(line);
        out += '\n';
    }
    out += ".fi\n";
    return out;
}

std::optional<std::string> manpage_with_keys(const std::string& page, const std::string& tables) {
    std::string::size_type begin = page.find(MANPAGE_KEYS_BEGIN);
    if (begin == std::string::npos) return std::nullopt;
    begin += std::char_traits<char>::length(MANPAGE_KEYS_BEGIN);
    std::string::size_type end = page.find(MANPAGE_KEYS_END, begin);
    if (end == std::string::npos) return std::nullopt;
    return page.substr(0, begin) + tables + page.substr(end);
}

}  // namespace qe
