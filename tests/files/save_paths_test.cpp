// Saving with real files: the temporary file that takes the file's place,
// the files written in place (links, devices), the backup made once, and
// failures at every step, which never report success nor lose the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_io.h"
#include "files/file_fixture.h"

namespace qe::test {
namespace {

class SavePaths : public FileTest {
protected:
    // Makes the named call fail with EIO whenever it is made.
    void fail(FileCall call) {
        ed.files.fault = [call](FileCall c) { return c == call ? EIO : 0; };
    }
    void heal() { ed.files.fault = nullptr; }
    std::vector<std::string> entries() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(d.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static ino_t inode(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    static bool is_link(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    void edit_and_save(const std::string& text) { f.type(text + SAVE); }
};

TEST_F(SavePaths, ANewFileTakesTheOldOnesPlaceWithItsModeBits) {
    std::string path = d.write("f", "old\n");
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);  // tests run as root
    ::chmod(path.c_str(), 04751);
    ino_t before = inode(path);
    find(path);
    edit_and_save("x");
    EXPECT_EQ(f.echo_line(), "Wrote " + path);
    EXPECT_EQ(TempDir::read(path), "xold\n");
    EXPECT_EQ(TempDir::mode(path), 04751);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_NE(inode(path), before);  // a new file, renamed into place
    EXPECT_EQ(inode(path + "~"), before);
    EXPECT_EQ(TempDir::read(path + "~"), "old\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"f", "f~"}));  // no temporary file left

    // A new file gets the bits the umask allows.
    mode_t mask = ::umask(022);
    f.type(std::string(WRITE_FILE) + d.file("new") + "\r");
    ::umask(mask);
    EXPECT_EQ(TempDir::read(d.file("new")), "xold\n");
    EXPECT_EQ(TempDir::mode(d.file("new")), 0644);
}

TEST_F(SavePaths, AFailureAtAnyStepKeepsTheOldFileAndTheBufferChanged) {
    struct Case {
        FileCall call;
        const char* message;
        const char* file_after;  // what the file holds after the failure
    } cases[] = {
        {FileCall::Open, "Cannot open file for writing: Input/output error", "old\n"},
        {FileCall::Write, "Write I/O error", "old\n"},
        {FileCall::Sync, "Write I/O error", "old\n"},
        {FileCall::Close, "Write I/O error", "old\n"},
        {FileCall::Rename, "Cannot replace %s: Input/output error", "old\n"},
        // The new file is in place but the rename may not be on the disk.
        {FileCall::SyncDirectory, "Cannot sync directory %d: Input/output error", "xold\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        std::string name = "f" + std::to_string(n++);
        std::string path = d.write(name, "old\n");
        find(path);
        f.type("x");
        fail(c.call);
        f.type(SAVE);
        heal();
        std::string message = c.message;
        if (auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, path);
        if (auto at = message.find("%d"); at != std::string::npos) message.replace(at, 2, d.path());
        EXPECT_EQ(f.echo_line(), message);
        EXPECT_EQ(TempDir::read(path), c.file_after);
        EXPECT_TRUE(ed.cb()->changed());
        for (const std::string& e : entries()) EXPECT_EQ(e.find(".qe"), std::string::npos) << e;
        // Once the fault is gone the save goes through, with the backup of
        // the file as it was read.
        f.type(SAVE);
        EXPECT_EQ(f.echo_line(), "Wrote " + path);
        EXPECT_EQ(TempDir::read(path), "xold\n");
        EXPECT_EQ(TempDir::read(path + "~"), "old\n");
        EXPECT_FALSE(ed.cb()->changed());
    }
}

TEST_F(SavePaths, TheBackupIsMadeOnceSoALaterSaveKeepsIt) {
    // A file with a second name is written in place: a failed write cuts it
    // short, and the backup holds the whole previous version.
    std::string path = d.write("f", "previous version\n");
    ASSERT_EQ(::link(path.c_str(), d.file("other").c_str()), 0);
    find(path);
    f.type("x");
    fail(FileCall::Write);
    f.type(SAVE);
    heal();
    EXPECT_EQ(f.echo_line(), "Write I/O error");
    EXPECT_TRUE(ed.cb()->changed());
    EXPECT_EQ(TempDir::read(path + "~"), "previous version\n");
    edit_and_save("y");
    EXPECT_EQ(f.echo_line(), "Wrote " + path);
    EXPECT_EQ(TempDir::read(path), "xyprevious version\n");
    EXPECT_EQ(TempDir::read(path + "~"), "previous version\n");

    // A refused backup leaves the file alone and asks again at the next save.
    std::string g = d.write("g", "g\n");
    d.write("g~", "older");
    find(g);
    f.type("x");
    fail(FileCall::Backup);
    f.type(std::string(SAVE) + "no\r");
    heal();
    EXPECT_EQ(TempDir::read(g), "g\n");
    EXPECT_EQ(TempDir::read(g + "~"), "older");
    edit_and_save("");
    EXPECT_EQ(TempDir::read(g + "~"), "g\n");
}

TEST_F(SavePaths, LinksAreWrittenThroughAndBackedUp) {
    // A symbolic link stays a link; its target gets the new text.
    std::string real = d.write("real.txt", "real\n");
    std::string link = d.file("link.txt");
    ASSERT_EQ(::symlink("real.txt", link.c_str()), 0);
    ino_t real_before = inode(real);
    find(link);
    edit_and_save("1");
    EXPECT_EQ(f.echo_line(), "Wrote " + link);
    EXPECT_TRUE(is_link(link));
    EXPECT_EQ(TempDir::read(real), "1real\n");
    EXPECT_NE(inode(real), real_before);  // the target was replaced whole, not written over
    EXPECT_FALSE(is_link(link + "~"));
    EXPECT_EQ(TempDir::read(link + "~"), "real\n");
    edit_and_save("2");
    EXPECT_EQ(TempDir::read(real), "12real\n");
    EXPECT_EQ(TempDir::read(link + "~"), "real\n");

    // Every name of a file with two links sees the new text.
    std::string a = d.write("a", "shared\n");
    std::string b = d.file("b");
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    ASSERT_EQ(::chown(a.c_str(), 1234, 5678), 0);  // tests run as root
    ::chmod(a.c_str(), 0604);
    ino_t before = inode(a);
    find(a);
    edit_and_save("3");
    EXPECT_EQ(TempDir::read(b), "3shared\n");
    EXPECT_EQ(inode(a), before);
    EXPECT_EQ(TempDir::read(a + "~"), "shared\n");
    EXPECT_NE(inode(a + "~"), before);
    EXPECT_EQ(TempDir::mode(a + "~"), 0604);
    struct stat st;
    ASSERT_EQ(::stat((a + "~").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);  // the backup keeps the file's owner and group
    EXPECT_EQ(st.st_gid, 5678u);
    for (const std::string& e : entries()) EXPECT_EQ(e.find("qe-partial"), std::string::npos) << e;

    // A link to a file in another directory: the target's directory gets
    // the temporary file, and the target is replaced whole.
    TempDir other;
    std::string far = other.write("far.txt", "far\n");
    std::string to_far = d.file("to_far");
    ASSERT_EQ(::symlink(far.c_str(), to_far.c_str()), 0);
    ino_t far_before = inode(far);
    std::vector<std::string> seen;
    find(to_far);
    ed.files.fault = [&](FileCall c) {
        if (c == FileCall::Rename)
            for (const auto& e : std::filesystem::directory_iterator(other.path())) seen.push_back(e.path().filename());
        return 0;
    };
    edit_and_save("4");
    heal();
    EXPECT_TRUE(is_link(to_far));
    EXPECT_EQ(TempDir::read(far), "4far\n");
    EXPECT_NE(inode(far), far_before);
    EXPECT_EQ(TempDir::read(to_far + "~"), "far\n");
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 2u);  // the temporary file beside far.txt
    EXPECT_TRUE(std::regex_match(seen[0], std::regex("\\.far\\.txt\\.qe-partial-[0-9]+-[0-9a-z]{8}"))) << seen[0];
    EXPECT_EQ(seen[1], "far.txt");
}

// The temporary file's name says what it is and whose it is, with a random
// part: another user cannot plant the names ahead of a save.
TEST_F(SavePaths, TemporaryNamesAreRecognisableAndRandom) {
    std::string path = d.write("f", "f\n");
    std::vector<std::string> temps;
    ed.files.fault = [&](FileCall c) {
        if (c == FileCall::Rename)
            for (const std::string& e : entries())
                if (e != "f" && e != "f~") temps.push_back(e);
        return 0;
    };
    find(path);
    edit_and_save("1");
    edit_and_save("2");
    heal();
    ASSERT_EQ(temps.size(), 2u);
    std::regex shape("\\.f\\.qe-partial-" + std::to_string(::getpid()) + "-[0-9a-z]{8}");
    EXPECT_TRUE(std::regex_match(temps[0], shape)) << temps[0];
    EXPECT_TRUE(std::regex_match(temps[1], shape)) << temps[1];
    EXPECT_NE(temps[0], temps[1]);
    EXPECT_EQ(entries(), (std::vector<std::string>{"f", "f~"}));
}

// Temporary files that killed saves left are removed when the file is
// visited or saved: only those of processes that no longer run, and only
// the user's own regular files.
TEST_F(SavePaths, LeftoverTemporariesOfDeadProcessesAreRemoved) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    std::string dead = std::to_string(child), alive = std::to_string(::getppid());
    std::string path = d.write("f", "f\n");
    d.write(".f.qe-partial-" + dead + "-abcdefgh", "stale");
    d.write(".f~.qe-partial-" + dead + "-abcdefgh", "stale backup");
    d.write(".f.qe-partial-" + alive + "-abcdefgh", "a save under way");
    d.write(".f.qe-partial-" + dead + "-abc", "not one of ours");
    d.write(".g.qe-partial-" + dead + "-abcdefgh", "another file's");
    std::string theirs = d.write(".f.qe-partial-" + dead + "-theirsxx", "another user's");
    ASSERT_EQ(::chown(theirs.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::symlink(path.c_str(), d.file(".f.qe-partial-" + dead + "-linkxxxx").c_str()), 0);
    std::vector<std::string> kept = {".f.qe-partial-" + alive + "-abcdefgh", ".f.qe-partial-" + dead + "-abc",
                                     ".f.qe-partial-" + dead + "-linkxxxx", ".f.qe-partial-" + dead + "-theirsxx",
                                     ".g.qe-partial-" + dead + "-abcdefgh", "f"};
    std::sort(kept.begin(), kept.end());
    find(path);
    EXPECT_EQ(entries(), kept);
    d.write(".f.qe-partial-" + dead + "-later123", "left after the visit");
    edit_and_save("x");
    kept.push_back("f~");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(), kept);
}

// A name that a rename cannot replace (a bind-mounted file, a name on
// another file system) is written in place after a synced backup copy.
TEST_F(SavePaths, ANameARenameCannotReplaceIsWrittenInPlace) {
    for (int reason : {EBUSY, EXDEV}) {
        SCOPED_TRACE(reason);
        std::string name = "m" + std::to_string(reason);
        std::string path = d.write(name, "old\n");
        ino_t before = inode(path);
        find(path);
        f.type("x");
        ed.files.fault = [reason](FileCall c) { return c == FileCall::Rename ? reason : 0; };
        f.type(SAVE);
        heal();
        EXPECT_EQ(f.echo_line(), "Wrote " + path);
        EXPECT_FALSE(ed.cb()->changed());
        EXPECT_EQ(TempDir::read(path), "xold\n");
        EXPECT_EQ(inode(path), before);  // the same file
        EXPECT_EQ(TempDir::read(path + "~"), "old\n");
        EXPECT_NE(inode(path + "~"), before);  // a copy, not another name
        for (const std::string& e : entries()) EXPECT_EQ(e.find("qe-partial"), std::string::npos) << e;
    }
    // Where the backup cannot be another name of the file, it is a copy.
    std::string path = d.write("c", "old\n");
    find(path);
    f.type("y");
    ed.files.fault = [](FileCall c) { return c == FileCall::Link ? EXDEV : 0; };
    f.type(SAVE);
    heal();
    EXPECT_EQ(f.echo_line(), "Wrote " + path);
    EXPECT_EQ(TempDir::read(path), "yold\n");
    EXPECT_EQ(TempDir::read(path + "~"), "old\n");
    struct stat st;
    ASSERT_EQ(::stat((path + "~").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

TEST_F(SavePaths, AWriteErrorInPlaceIsReported) {
    std::string full = d.file("full");
    ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
    find(d.write("doc", "doc\n"));
    std::strcpy(ed.cb()->file_name, full.c_str());
    edit_and_save("text");
    EXPECT_EQ(f.echo_line(), "Write I/O error");
    EXPECT_TRUE(ed.cb()->changed());
    EXPECT_FALSE(TempDir::exists(full + "~"));
    EXPECT_TRUE(is_link(full));

    // Devices that take anything still do.
    std::strcpy(ed.cb()->file_name, "/dev/null");
    f.type(SAVE);
    EXPECT_EQ(f.echo_line(), "Wrote /dev/null");
    EXPECT_FALSE(ed.cb()->changed());
}

}  // namespace
}  // namespace qe::test
