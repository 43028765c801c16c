// End to end: files with a line of 40 KB and of 10 MB opened by the built
// program, edited at the line's start, end and middle, saved, and compared
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

// Builds a line of numbered words with two capitalised markers, then drives the editor over it
// between a short first and last line. The markers give the test unique text to wait for, and the
// expected file is computed from the same string, so screen and disk are checked against one
// source. Keys go in after the file has been read.
std::string words(std::size_t n) {
    std::string s;
    s.reserve(n + 16);
    for (std::size_t i = 0; s.size() < n; ++i) s += "word" + std::to_string(i % 100000) + ' ';
    s.resize(n);
    // The two markers do not overlap as long as n is at least 20; for 40000 they start at 20000
    // and 39996.
    s.replace(n / 2, 6, "NEEDLE");
    s.replace(n - 4, 4, "END9");
    return s;
}

TEST(LongLinesE2e, ALongLineOpenedEditedAndSaved) {
    QE_SKIP_WITHOUT_TMUX();
    for (std::size_t n : {std::size_t{40000}, std::size_t{10} << 20}) {
        SCOPED_TRACE(n);
        TempDir d;
        std::string line = words(n);
        std::string path = d.write("long.txt", "first\n" + line + "\nlast\n");
        TmuxSession s({QE_BINARY, "long.txt"}, 24, 80, {}, d.path());
        ASSERT_TRUE(s.wait_for_text("(Read 3 lines)", 20000)) << s.screen_text();

        s.send_key("C-n");
        s.send_keys("A");
        ASSERT_TRUE(s.wait_for_text("Aword0 word1")) << s.screen_text();
        s.send_key("C-e");
        s.send_keys("Z");
        ASSERT_TRUE(s.wait_for_text("END9Z")) << s.screen_text();
        s.send_key("M-<");
        s.send_key("M-s");
        s.send_keys("NEEDLE");
        s.send_key("Enter");
        s.send_keys("M");
        ASSERT_TRUE(s.wait_for_text("NEEDLEM")) << s.screen_text();

        s.send_key("C-x");
        s.send_key("C-s");
        ASSERT_TRUE(s.wait_for_text("Wrote", 20000)) << s.screen_text();
        std::string want = "A" + line + "Z";
        // The leading A shifts the text by one, so for 40000 the M goes in at 1 + 20000 + 6 =
        // 20007.
        want.insert(1 + n / 2 + 6, "M");
        EXPECT_TRUE(TempDir::read(path) == "first\n" + want + "\nlast\n");
        s.send_key("C-x");
        s.send_key("C-c");
        EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
    }
}

}  // namespace
}  // namespace qe::test
