// End to end: files that are mount points of their own, as a container's
// /etc/hosts or a volume is. The editor runs in a private mount namespace
// where the files are bind-mounted, so nothing outside the test sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

// Whether this process may make a mount namespace and bind mounts in it.
bool can_bind_mount(const TempDir& d) {
    std::string probe = "unshare -m --propagation private sh -c 'mount --bind " + d.file("probe") + " " +
                        d.file("probe") + "' >/dev/null 2>&1";
    d.write("probe", "");
    return std::system(probe.c_str()) == 0;
}

TEST(MountsE2e, ABindMountedFileIsSavedInPlaceAndAReadOnlyOneVisitedReadOnly) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    if (!can_bind_mount(d)) GTEST_SKIP() << "unshare -m with mount --bind is not available (needs root or user namespaces)";
    // hosts shows volume's file; locked shows frozen's, read-only.
    std::string volume = d.write("volume", "127.0.0.1 localhost\n");
    std::string hosts = d.write("hosts", "the file under the mount\n");
    std::string frozen = d.write("frozen", "frozen\n");
    std::string locked = d.write("locked", "under\n");
    std::string script = "mount --bind volume hosts && mount --bind frozen locked && "
                         "mount -o remount,ro,bind locked && exec \"$0\" \"$@\"";
    TmuxSession s({"unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script, QE_BINARY, "locked", "hosts"},
                  24, 80, {}, d.path());
    ASSERT_TRUE(s.wait_for_text("Qe: hosts")) << s.screen_text();
    s.send_keys("# ");
    s.send_key("C-x");
    s.send_key("C-s");
    ASSERT_TRUE(s.wait_for_text("Wrote " + hosts)) << s.screen_text();

    // The file that cannot be written, whoever the user is.
    s.send_key("C-x");
    s.send_key("b");
    ASSERT_TRUE(s.wait_for_text("Switch to buffer")) << s.screen_text();
    s.send_keys("locked");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for([](const std::vector<std::string>& rows) { return row_has(rows, 22, "--%%-Qe: locked"); }))
        << s.screen_text();
    s.send_keys("x");
    ASSERT_TRUE(s.wait_for_text("Buffer is read-only")) << s.screen_text();
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();

    // The mounted file got the text; the file under the mount is as it was;
    // the backup holds the old text.
    EXPECT_EQ(TempDir::read(volume), "# 127.0.0.1 localhost\n");
    EXPECT_EQ(TempDir::read(hosts), "the file under the mount\n");
    EXPECT_EQ(TempDir::read(hosts + "~"), "127.0.0.1 localhost\n");
    EXPECT_EQ(TempDir::read(frozen), "frozen\n");
}

// The message of a visit to the read-only mount, seen before any key.
TEST(MountsE2e, AFileOnAReadOnlyMountSaysWhy) {
    QE_SKIP_WITHOUT_TMUX();
    TempDir d;
    if (!can_bind_mount(d)) GTEST_SKIP() << "unshare -m with mount --bind is not available (needs root or user namespaces)";
    d.write("frozen", "frozen\n");
    d.write("locked", "under\n");
    std::string script = "mount --bind frozen locked && mount -o remount,ro,bind locked && exec \"$0\" \"$@\"";
    TmuxSession s({"unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script, QE_BINARY, "locked"}, 24, 80,
                  {}, d.path());
    ASSERT_TRUE(s.wait_for_text("File is write protected: Read-only file system")) << s.screen_text();
    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen_text();
}

}  // namespace
}  // namespace qe::test
