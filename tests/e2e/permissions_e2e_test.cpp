// End to end: a file another user owns, visited by a user who may read it
// but not write it. The editor runs as an unprivileged user (the tests run
// as root, who may write anything).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

TEST(PermissionsE2e, AFileTheUserMayNotWriteIsReadOnlyAndTheSaveSaysWhy) {
    QE_SKIP_WITHOUT_TMUX();
    if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to run the editor as another user";
    TempDir d;
    ::chmod(d.path().c_str(), 0755);
    std::string path = d.write("theirs.txt", "theirs\n");
    ::chmod(path.c_str(), 0644);  // the owner may write; nobody may not
    TmuxSession s({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", QE_BINARY, "theirs.txt"}, 24, 80,
                  {{"HOME", d.path()}}, d.path());
    ASSERT_TRUE(s.wait_for_text("File is write protected: Permission denied")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_text("--%%-Qe: theirs.txt")) << s.screen_text();
    // The user tries anyway.
    s.send_key("M-x");
    s.send_keys("toggle-read-only");
    s.send_key("Enter");
    s.send_keys("X");
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Backup error (Permission denied), save anyway? (yes or no)")) << s.screen_text();
    s.send_keys("yes");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("Cannot open file for writing: Permission denied")) << s.screen_text();
    EXPECT_EQ(TempDir::read(path), "theirs\n");
}

}  // namespace
}  // namespace qe::test
