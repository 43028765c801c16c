// End to end: the start-up file of the home directory runs before the
// files are read, a failing line is reported once the editor shows, and
// -q leaves the file alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

constexpr int ECHO_ROW = 23;
constexpr int MODE_ROW = 22;

TEST(StartupFileE2e, RunsBeforeTheFilesAndReportsAFailingLine) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir home;
    home.write("notes", "text\n");
    home.write(".qerc",
               "set-default-mode \"fill\"  # the file's buffer is made after it\n"
               "global-set-key \"C-c\" \"list-buffers\"\n"
               "no-such-command \"x\"\n"
               "save-buffers-kill-vemla\n");
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "-q" : "with the file");
        std::vector<std::string> argv{QE_BINARY};
        if (skip) argv.push_back("-q");
        argv.push_back("notes");
        TmuxSession s(argv, 24, 80, {{"HOME", home.path()}}, home.path());
        const std::string modes = skip ? "(-EE:fundamental)" : "(-EE:fundamental-fill)";
        ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
            return rows.size() > MODE_ROW && rows[0] == "text" && rows[MODE_ROW].find("Qe: notes") != std::string::npos &&
                   rows[MODE_ROW].find(modes) != std::string::npos;
        })) << s.screen_text();
        const std::string reported = "qerc:3: unknown command no-such-command (1 more in *qerc*)";
        if (!skip) {
            ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
                return rows.size() > ECHO_ROW && rows[ECHO_ROW] == reported;
            })) << s.screen_text();
        }
        s.send_key("C-c");
        if (skip) {
            ASSERT_TRUE(s.wait_for_text("Quit")) << s.screen_text();  // C-c unbound as ever
            EXPECT_EQ(s.screen_text().find("qerc:"), std::string::npos);
        } else {
            ASSERT_TRUE(s.wait_for_text("*Buffer List*")) << s.screen_text();
        }
        EXPECT_EQ(s.exit_status(), std::nullopt);  // nothing in the file ended it
        s.send_key("C-x");
        s.send_key("C-c");
        EXPECT_EQ(s.wait_exit(), 0);
    }
}

}  // namespace
}  // namespace qe::test
