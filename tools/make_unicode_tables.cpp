// Writes src/codecs/unicode_tables.cpp: the JIS X 0208 <-> Unicode
// mapping as the C library's iconv has it for EUC-JP, the ranges of
// characters that take two terminal cells (East Asian Width W and F, from
// Unicode's EastAsianWidth.txt), and the ranges of characters that take no
// cell of their own (general categories Mn, Me, Cf, Cc, Zl and Zp from
// UnicodeData.txt, and the Hangul vowel and final jamo).
//
//   make_unicode_tables OUTPUT [DIRECTORY of the Unicode data files]
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The character of one EUC pair, 0 when iconv has none.
uint32_t pair_character(iconv_t cd, int e1, int e2) {
    char in[2] = {static_cast<char>(e1), static_cast<char>(e2)};
    unsigned char out[8];
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    std::size_t il = 2, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || sizeof out - ol != 4) return 0;
    return static_cast<uint32_t>(out[0]) << 24 | out[1] << 16 | out[2] << 8 | out[3];
}

using Range = std::pair<uint32_t, uint32_t>;

std::vector<Range> merged(std::vector<Range> r) {
    std::sort(r.begin(), r.end());
    std::vector<Range> out;
    for (const Range& x : r) {
        if (!out.empty() && x.first <= out.back().second + 1)
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    return out;
}

std::vector<Range> zero_width_ranges(const std::string& path) {
    std::vector<Range> r{{0x1160, 0x11ff}, {0xd7b0, 0xd7ff}};
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t a = line.find(';');
        std::size_t b = line.find(';', a + 1);
        std::size_t c = line.find(';', b + 1);
        if (c == std::string::npos) continue;
        std::string gc = line.substr(b + 1, c - b - 1);
        if (gc != "Mn" && gc != "Me" && gc != "Cf" && gc != "Cc" && gc != "Zl" && gc != "Zp") continue;
        uint32_t cp = static_cast<uint32_t>(std::stoul(line.substr(0, a), nullptr, 16));
        if (cp >= 0x80) r.push_back({cp, cp});
    }
    return merged(r);
}

void write_ranges(std::FILE* out, const char* name, const std::vector<Range>& r) {
    std::fprintf(out, "const CodeRange %s[%zu] = {\n", name, r.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        std::fprintf(out, "%s{0x%05x, 0x%05x},%s", i % 4 == 0 ? "    " : " ", r[i].first, r[i].second,
                     i % 4 == 3 || i + 1 == r.size() ? "\n" : "");
    std::fprintf(out, "};\nconst int %s_count = %zu;\n\n", name, r.size());
}

// The W and F ranges, with the blocks whose unassigned code points are W.
std::vector<Range> wide_ranges(const std::string& path, std::string* version) {
    std::vector<Range> r{{0x3400, 0x4dbf}, {0x4e00, 0x9fff}, {0xf900, 0xfaff}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd}};
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (version->empty() && line.rfind("# EastAsianWidth-", 0) == 0) *version = line.substr(2);
        if (line.empty() || line[0] == '#') continue;
        std::size_t semi = line.find(';');
        if (semi == std::string::npos) continue;
        std::string prop = line.substr(semi + 1, line.find_first_of(" #", semi) - semi - 1);
        if (prop != "W" && prop != "F") continue;
        std::string cps = line.substr(0, semi);
        std::size_t dots = cps.find("..");
        uint32_t a = static_cast<uint32_t>(std::stoul(cps.substr(0, dots), nullptr, 16));
        uint32_t b = dots == std::string::npos ? a : static_cast<uint32_t>(std::stoul(cps.substr(dots + 2), nullptr, 16));
        r.push_back({a, b});
    }
    return merged(r);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT [DIRECTORY]\n", argv[0]);
        return 2;
    }
    std::string dir = argc > 2 ? argv[2] : "/usr/share/unicode";
    iconv_t cd = iconv_open("UCS-4BE", "EUC-JP");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    std::string version;
    std::vector<Range> wide = wide_ranges(dir + "/EastAsianWidth.txt", &version);
    std::vector<Range> zero = zero_width_ranges(dir + "/UnicodeData.txt");
    if (wide.size() < 10 || zero.size() < 10) {
        std::fprintf(stderr, "%s: no East Asian Width or Unicode data\n", dir.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by tools/make_unicode_tables.cpp (make tables) from the C library's\n"
                 "// iconv (EUC-JP) and Unicode's %s and UnicodeData.txt. Do not edit.\n"
                 "#include \"codecs/unicode.h\"\n\nnamespace qe::unicode_data {\n\n",
                 version.c_str());
    std::vector<std::pair<uint32_t, int>> inverse;
    std::fprintf(out, "const uint16_t jis_characters[94 * 94] = {\n");
    for (int e1 = 0xa1; e1 <= 0xfe; ++e1) {
        std::fprintf(out, "    // row %d\n   ", e1 - 0xa0);
        for (int e2 = 0xa1; e2 <= 0xfe; ++e2) {
            uint32_t u = pair_character(cd, e1, e2);
            if (u > 0xffff) {
                std::fprintf(stderr, "%02X%02X: U+%X is outside the BMP\n", e1, e2, u);
                return 1;
            }
            if (u) inverse.push_back({u, e1 << 8 | e2});
            std::fprintf(out, " 0x%04x,", u);
            if ((e2 - 0xa0) % 12 == 0 && e2 != 0xfe) std::fprintf(out, "\n   ");
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "};\n\n");
    std::sort(inverse.begin(), inverse.end());
    std::fprintf(out, "const JisEntry jis_by_character[%zu] = {\n", inverse.size());
    for (std::size_t i = 0; i < inverse.size(); ++i)
        std::fprintf(out, "%s{0x%04x, 0x%04x},%s", i % 6 == 0 ? "    " : " ", inverse[i].first, inverse[i].second,
                     i % 6 == 5 || i + 1 == inverse.size() ? "\n" : "");
    std::fprintf(out, "};\nconst int jis_by_character_count = %zu;\n\n", inverse.size());
    write_ranges(out, "wide_characters", wide);
    write_ranges(out, "zero_width_characters", zero);
    std::fprintf(out, "}  // namespace qe::unicode_data\n");
    iconv_close(cd);
    return std::fclose(out) == 0 ? 0 : 1;
}
