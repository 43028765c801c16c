// End to end: changes taken back with C-_ in the built program.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

TEST(UndoE2E, TypeKillYankThenThreeUndos) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    std::string path = d.write("story", "alpha beta\ngamma\n");
    TmuxSession s({QE_BINARY, path}, 24, 80, {}, d.path());
    ASSERT_TRUE(s.wait_for_rows({"alpha beta", "gamma", ""})) << s.screen_text();

    s.send_keys("new ");
    // The mark is set after "new ", and Escape f moves over "alpha", so C-w kills just that word
    // and leaves the spaces on both sides of it.
    s.send_key("C-@");
    s.send_key("Escape");
    s.send_keys("f");
    s.send_key("C-w");  // "alpha"
    ASSERT_TRUE(s.wait_for_rows({"new  beta", "gamma"})) << s.screen_text();
    s.send_key("C-n");
    s.send_key("C-e");
    s.send_key("C-y");
    ASSERT_TRUE(s.wait_for_rows({"new  beta", "gammaalpha"})) << s.screen_text();

    // The undos run backwards: this one removes the yanked "alpha", the next brings back the
    // killed one, and the third takes out "new ", whose four typed characters count as one change.
    s.send_key("C-_");
    ASSERT_TRUE(s.wait_for_rows({"new  beta", "gamma"})) << s.screen_text();
    s.send_key("C-_");
    s.send_key("C-_");
    ASSERT_TRUE(s.wait_for_rows({"alpha beta", "gamma", ""})) << s.screen_text();
    EXPECT_EQ(s.cursor(), std::make_pair(0, 0));
    // Dashes where a changed buffer shows "**" mean that undoing everything also made the buffer
    // unmodified.
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) {
        return rows.size() > 22 && rows[22].rfind("-----Qe: story", 0) == 0;
    })) << s.screen_text();

    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

}  // namespace
}  // namespace qe::test
