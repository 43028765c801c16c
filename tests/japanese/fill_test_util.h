// Helpers of the filling tests: Japanese text written as UTF-8 in the
// tests and turned into the editor's EUC, and buffers set up for filling.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"
#include "japanese/fill.h"
#include "support/editor_fixture.h"

namespace qe::test {

inline std::string convert(std::string_view text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
    std::string out(text.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* o = out.data();
    std::size_t out_left = out.size();
    std::size_t r = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv");
    out.resize(out.size() - out_left);
    return out;
}

// UTF-8 to EUC and back (the way back for readable failure output).
inline std::string euc(std::string_view utf8) { return convert(utf8, "UTF-8", "EUC-JP"); }
inline std::string utf8(std::string_view text) { return convert(text, "EUC-JP", "UTF-8"); }

inline std::vector<std::string> utf8_lines(const Buffer* bp) {
    std::vector<std::string> lines;
    for (const std::string& l : buffer_lines(bp)) lines.push_back(utf8(l));
    return lines;
}

// Sets the fill column and prefix directly.
inline void set_fill(Editor& ed, int column, std::string_view prefix = "") {
    ed.fill.fill_column = column;
    prefix.copy(ed.fill.prefix, prefix.size());
    ed.fill.prefix[prefix.size()] = '\0';
    ed.fill.prefix_length = static_cast<int>(prefix.size());
    int col = 0;
    for (unsigned char c : prefix) col = c == '\t' ? (col | 7) + 1 : col + 1;
    ed.fill.prefix_column = col;
}

}  // namespace qe::test
