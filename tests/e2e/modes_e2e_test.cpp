// End to end: C code typed key by key into a new .c file indents itself,
// in a real terminal, and is saved as shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

TEST(ModesE2e, CCodeTypedIntoANewDotCFileIndentsItself) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    TmuxSession s({QE_BINARY, "f.c"}, 24, 80, {}, d.path());
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return rows.size() > 22 && rows[22].find("Qe: f.c") != std::string::npos &&
               rows[22].find(":fundamental-C)") != std::string::npos;
    })) << s.screen_text();

    // Each line is typed flush left; LFD (C-j) indents the next (with tabs
    // for each 8 columns), and the braces put themselves in place.
    for (const char* line : {"int f(int x)", "{", "if (x > 0)", "return g(x,", "1);", "return 0;"}) {
        s.send_keys(line);
        s.send_key("C-j");
    }
    s.send_keys("}");
    const std::vector<std::string> expected = {
        "int f(int x)", "{", "  if (x > 0)", "    return g(x,", "             1);", "  return 0;", "}",
    };
    ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
        return std::equal(expected.begin(), expected.end(), rows.begin());
    })) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(6, 1));

    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + d.path() + "/f.c")) << s.screen_text();
    EXPECT_EQ(TempDir::read(d.path() + "/f.c"),
              "int f(int x)\n{\n  if (x > 0)\n    return g(x,\n\t     1);\n  return 0;\n}");
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

}  // namespace
}  // namespace qe::test
