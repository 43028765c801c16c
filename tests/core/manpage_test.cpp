// The manual page in the source tree lists the bindings describe-bindings
// lists; its roff shows every key name as it stands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/manpage.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

// Binary mode leaves line ends untouched, since the page is later compared byte for byte. A file
// that can't be opened yields an empty string.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Manpage, KeyTablesMatchDescribeBindings) {
    EditorFixture f;
    f.type("\x08" "b");  // C-h b
    Buffer* help = buffer_find(f.ed(), "*help*", false);
    ASSERT_NE(help, nullptr);
    std::vector<std::string> lines = buffer_lines(help);
    auto global = std::find(lines.begin(), lines.end(), "Global bindings:");
    ASSERT_NE(global, lines.end());
    // Starts one past the heading, so only binding lines are kept; the ASSERT_NE above must come
    // first, because `end() + 1` is not a valid iterator.
    std::vector<std::string> listed(global + 1, lines.end());
    // Stops on a truncated listing here, before it can show up as a confusing page mismatch.
    ASSERT_GT(listed.size(), 100u);

    std::string page = read_all(std::string(QE_SOURCE_DIR) + "/doc/qe.1");
    // The result is the whole page with fresh tables between its key marks, so it equals `page`
    // only when the tables already there are current.
    auto current = manpage_with_keys(page, manpage_key_tables(listed));
    ASSERT_TRUE(current.has_value()) << "doc/qe.1 lacks its key marks";
    EXPECT_EQ(page, *current) << "doc/qe.1's key tables are out of date: run make man";
}

// In roff a leading "." or "'" starts a request, so such lines get the zero-width \& in front; a
// backslash becomes \e and a hyphen \-.
TEST(Manpage, RoffLiteralKeepsKeyNamesAsTheyStand) {
    struct Case {
        const char* line;
        const char* roff;
    } cases[] = {
        {"C-x C-f         find-file", "C\\-x C\\-f         find\\-file"},
        {"\\               delete-horizontal-space", "\\e               delete\\-horizontal\\-space"},
        {".               set-fill-prefix", "\\&.               set\\-fill\\-prefix"},
        {"'", "\\&'"},
    };
    for (const Case& c : cases) EXPECT_EQ(roff_literal(c.line), c.roff);
}

TEST(Manpage, TablesBreakBetweenMapsAndMarksAreRequired) {
    // The empty first line yields nothing, while the one between two bindings becomes .sp.
    std::string tables = manpage_key_tables({"", "C-a  x", "", "ESC b  y"});
    EXPECT_EQ(tables, ".PP\n.nf\nC\\-a  x\n.sp\nESC b  y\n.fi\n");
    EXPECT_FALSE(manpage_with_keys("no marks\n", tables).has_value());
    // Only "old" may change: both marks stay in place, so the page can be updated again.
    std::string page = std::string("head\n") + MANPAGE_KEYS_BEGIN + "old\n" + MANPAGE_KEYS_END + "tail\n";
    EXPECT_EQ(manpage_with_keys(page, "new\n"),
              std::string("head\n") + MANPAGE_KEYS_BEGIN + "new\n" + MANPAGE_KEYS_END + "tail\n");
}

}  // namespace
}  // namespace qe::test
