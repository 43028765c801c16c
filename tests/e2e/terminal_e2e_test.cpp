// End-to-end tests of the terminal handling of the built program: a window
// size change redraws at the new size, and the subshell hands the terminal
// over and takes it back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tmux.h"

namespace qe::test {
namespace {

using Rows = std::vector<std::string>;

std::string row(const Rows& rows, int r) {
    return r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : std::string();
}

TEST(TerminalE2E, WindowSizeChangeRedrawsAtTheNewSize) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, {{"TERM", "xterm"}});
    ASSERT_TRUE(s.wait_for_text("Qe: *scratch*"));
    s.send_keys("text");
    ASSERT_TRUE(s.wait_for_text("text"));
    s.tmux({"resize-window", "-x", "60", "-y", "16"});
    ASSERT_TRUE(s.wait_for([](const Rows& rows) {
        return row(rows, 15) == "New size 16 by 60" && row(rows, 14).rfind("--**-Qe: *scratch*", 0) == 0;
    })) << s.screen_text();
    EXPECT_EQ(row(s.screen(), 0), "text");
}

// SHELL, else shell, else /bin/sh names the shell; /bin/sh runs as a subshell.
TEST(TerminalE2E, SubshellReturnsToARedrawnScreen) {
    QE_SKIP_WITHOUT_TMUX();
    using Var = std::optional<std::string>;
    const std::pair<Var, Var> shells[] = {
        {"/bin/sh", std::nullopt}, {std::nullopt, "/bin/sh"}, {std::nullopt, std::nullopt}};
    for (const auto& [upper, lower] : shells) {
        SCOPED_TRACE(upper.value_or("-") + " " + lower.value_or("-"));
        TmuxSession s({QE_BINARY}, 24, 80,
                      {{"TERM", "xterm"}, {"SHELL", upper}, {"shell", lower}, {"PS1", "sub$ "}, {"ENV", std::nullopt}});
        ASSERT_TRUE(s.wait_for_text("Qe: *scratch*"));
        s.send_keys("kept");
        ASSERT_TRUE(s.wait_for_text("kept"));
        s.send_key("C-z");
        ASSERT_TRUE(s.wait_for_text("sub$")) << s.screen_text();
        s.send_keys("exit");
        s.send_key("Enter");
        ASSERT_TRUE(s.wait_for([](const Rows& rows) {
            return row(rows, 0) == "kept" && row(rows, 22).rfind("--**-Qe: *scratch*", 0) == 0 &&
                   row(rows, 23).empty();
        })) << s.screen_text();
        // The editor has the keyboard again.
        s.send_keys("!");
        ASSERT_TRUE(s.wait_for([](const Rows& rows) { return row(rows, 0) == "kept!"; })) << s.screen_text();
    }
}

}  // namespace
}  // namespace qe::test
