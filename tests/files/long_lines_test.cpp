// Lines far longer than a screen or a 16-bit length: read, edited at both
// ends and in the middle, searched, filled, shown and saved like any other;
// an insertion past what a line holds is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/region.h"
#include "files/file_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

const std::string RE_SEARCH = "\x1bxre-search-forward\r";

// Words of 6 letters and a space, with a tab and a control character now
// and then, `n` bytes in all; "NEEDLE" in the middle.
std::string long_line(std::size_t n) {
    std::string s;
    s.reserve(n + 8);
    for (std::size_t i = 0; s.size() < n; ++i) {
        std::string w = "w";
        for (std::size_t k = i; w.size() < 6; k /= 26) w += static_cast<char>('a' + k % 26);
        s += w;
        s += i % 97 == 0 ? '\t' : i % 131 == 0 ? '\x01' : ' ';
    }
    s.resize(n);
    s.replace(n / 2, 6, "NEEDLE");
    s.replace(n - 20, 8, "tail1234");
    return s;
}

class LongLines : public FileTest {};

TEST_F(LongLines, ReadEditedSearchedShownAndSavedByteForByte) {
    for (std::size_t n : {std::size_t{40000}, std::size_t{10} << 20}) {
        SCOPED_TRACE(n);
        std::string line = long_line(n);
        std::string path = d.write("long" + std::to_string(n), "head\n" + line + "\ntail\n");
        find(path);
        EXPECT_EQ(f.echo_line(), "(Read 3 lines)");
        ASSERT_FALSE(ed.cb()->read_only());
        ASSERT_EQ(ed.cb()->header->fwd->fwd->used(), static_cast<int>(n));

        // Both ends: the start of the line, then its end, which the screen shows.
        f.type("\x0e" "A" "\x05" "Z");
        EXPECT_EQ(ed.cw()->dot_offset, static_cast<int>(n) + 2);
        bool seen = false;
        for (int r = 0; r < 22; ++r) seen |= f.row(r).find(line.substr(n - 12) + "Z") != std::string::npos;
        EXPECT_TRUE(seen) << f.row(0);

        // The middle, found by a plain and by a regex search from the start.
        f.type(std::string("\x1b<") + "\x1bsNEEDLE\r" + "M");
        EXPECT_EQ(ed.cw()->dot_offset, static_cast<int>(n / 2) + 1 + 6 + 1);
        f.type(std::string("\x1b<") + RE_SEARCH + "tail[0-9]+\r" + "\x02\x02" + "\x04\x04" + "R");

        std::string want = "A" + line + "Z";
        want.insert(1 + n / 2 + 6, "M");
        std::size_t t = want.find("tail1234");
        want.replace(t + 6, 2, "R");
        const std::string file = "head\n" + want + "\ntail\n";
        std::string got = f.text();
        EXPECT_TRUE(got == file) << "first difference at "
                                 << std::mismatch(got.begin(), got.end(), file.begin(), file.end()).first - got.begin();

        f.type(SAVE);
        EXPECT_EQ(f.echo_line().rfind("Wrote", 0), 0u) << f.echo_line();
        EXPECT_TRUE(TempDir::read(path) == file);
    }
}

// Filled, a long line of words becomes lines within the fill column that
// hold the same words in the same order.
TEST_F(LongLines, FillBreaksALongLineIntoItsWords) {
    for (std::size_t n : {std::size_t{40000}, std::size_t{10} << 20}) {
        SCOPED_TRACE(n);
        std::string words;
        for (std::size_t i = 0; words.size() < n; ++i) words += "word" + std::to_string(i % 1000) + " ";
        words.pop_back();
        f.set_text(words);
        f.type("\x1bq");
        std::vector<std::string> lines = buffer_lines(ed.cb());
        ASSERT_GT(lines.size(), n / 80);
        std::string joined;
        for (const std::string& l : lines) {
            EXPECT_LE(l.size(), 72u) << l;
            joined += (joined.empty() ? "" : " ") + l;
        }
        EXPECT_TRUE(joined == words);
    }
}

// An insertion that would pass the most a line holds is refused whole by
// every way in: a paste, a typed count, an insert with a count, a yank, a
// region prefix; the text stays as it was. The limit is lowered for the
// test so that meeting it takes no 2 GB line.
TEST_F(LongLines, AnInsertionPastTheLimitIsRefusedWhole) {
    const std::string full(TEST_LINE_LIMIT - 1, 'x');  // one byte short of the limit
    const std::string text = "kk\n" + full;
    struct Case {
        const char* name;
        std::string keys;  // from the start of the long line
        std::string want;
    };
    const Case cases[] = {
        {"paste", "\x05\x1b[200~pp\x1b[201~", text},
        {"paste of lines", "\x05\x1b[200~pp\nq\x1b[201~", text},
        {"count", "\x05\x15" "2p", text},
        {"insert with a count", "\x05\x15" "2\x1bxinsert\rp\r", text},
        {"yank", "\x10\x0b\x0e\x05\x19", "\n" + full},
        {"region prefix", std::string(1, '\0') + "\x1bxprefix-region\r", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed.line_store.line_max = TEST_LINE_LIMIT;
        std::strcpy(ed.region.prefix_string, ">>");
        f.set_text(text);
        f.type("\x0e" + c.keys);
        EXPECT_EQ(f.echo_line(), "Line too long");
        std::string got = f.text();
        EXPECT_TRUE(got == c.want) << got.size() << " bytes: " << got.substr(0, 8);
    }
}

}  // namespace
}  // namespace qe::test
