#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/version.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

TEST(Version, BannerOnTheEchoLine) {
    EditorFixture f;
    f.type("\x1bxvemla-version\r");
    EXPECT_EQ(f.echo_line(), "Qe 1.3L [Nurevo Zt 2a]");
}

// The buffer holds the text that "-c" prints, once however often it is
// asked for, and its window starts at the first line.
TEST(Version, ListingInItsBufferOnceFromTheTop) {
    EditorFixture f;
    f.type("\x1bxqe-version\r" "\x18o" "\x0e\x0e\x0e" "\x18o" "\x1bxqe-version\r");
    Buffer* bp = buffer_find(f.ed(), "*Qe Version*", false);
    ASSERT_NE(bp, nullptr);
    std::vector<std::string> lines = buffer_lines(bp);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Qe version:");
    EXPECT_EQ(lines[1], "\tQe 1.3L [Nurevo Zt 2a] ");
    EXPECT_EQ(lines[2], "Compile time options:");
    EXPECT_EQ(lines[17], "\tREGEX\t\t(Enable regular expression functions)");

    char* printed = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&printed, &size);
    ASSERT_NE(out, nullptr);
    print_version(out, true);
    std::fclose(out);
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    EXPECT_EQ(joined, printed);
    std::free(printed);

    Window* shown = f.ed().windows->next;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->buffer, bp);
    EXPECT_EQ(shown->next, nullptr);
    EXPECT_EQ(shown->dot_line, bp->first_line());
    EXPECT_EQ(shown->dot_offset, 0);
    EXPECT_EQ(bp->saved_dot, bp->first_line());
    EXPECT_FALSE(bp->changed());
    EXPECT_EQ(f.ed().cb()->name, "*scratch*");  // the listing does not become current
}

}  // namespace
}  // namespace qe::test
