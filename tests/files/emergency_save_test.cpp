// The emergency save: changed buffers that visit files go to new files
// beside them, or to the home directory when none can be made there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_io.h"
#include "files/file_fixture.h"
#include "files/files.h"
#include "japanese/kanji.h"

namespace qe::test {
namespace {

using EmergencySaveTest = FileTest;

TEST_F(EmergencySaveTest, OnlyChangedFileBuffersAndNeverOverAFile) {
    std::string a = d.write("a", "a\n");
    std::string b = d.write("b", "b\n");
    d.write("a.save", "taken");
    find(a);
    f.type("1");
    find(b);  // unchanged
    f.type(std::string("\x18" "b*scratch*\r") + "scratch text");
    std::vector<EmergencySave> saved = emergency_save_buffers(ed);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].file, a);
    EXPECT_EQ(saved[0].saved, a + ".save.1");
    EXPECT_EQ(TempDir::read(a + ".save.1"), "1a\n");
    EXPECT_EQ(TempDir::read(a + ".save"), "taken");
    EXPECT_EQ(TempDir::read(a), "a\n");
    EXPECT_FALSE(TempDir::exists(b + ".save"));
    EXPECT_EQ(TempDir::mode(a + ".save.1"), 0600);  // the text may be private
}

TEST_F(EmergencySaveTest, TheHomeDirectoryWhenTheFilesOwnRefuses) {
    TempDir home;
    const char* old = std::getenv("HOME");
    std::string saved_home = old ? old : "";
    ::setenv("HOME", home.path().c_str(), 1);
    std::string a = d.write("a", "a\n");
    find(a);
    f.type("2");
    int opens = 0;
    ed.files.fault = [&opens](FileCall c) { return c == FileCall::Open && opens++ == 0 ? EACCES : 0; };
    std::vector<EmergencySave> saved = emergency_save_buffers(ed);
    ed.files.fault = nullptr;
    if (old) ::setenv("HOME", saved_home.c_str(), 1); else ::unsetenv("HOME");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].saved, home.file("a.save"));
    EXPECT_EQ(TempDir::read(home.file("a.save")), "2a\n");
    EXPECT_FALSE(TempDir::exists(a + ".save"));

    // Nowhere to write: reported as not saved.
    ed.files.fault = [](FileCall c) { return c == FileCall::Open ? EIO : 0; };
    saved = emergency_save_buffers(ed);
    ed.files.fault = nullptr;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].saved, "");
}

// A buffer in a code that cannot hold all of its characters (an emoji in a
// buffer switched to EUC) is saved in UTF-8, so none of them is lost.
TEST_F(EmergencySaveTest, TextTheCodeCannotHoldIsSavedInUtf8) {
    const std::string emoji = "\xf0\x9f\x98\x80";  // U+1F600
    std::string a = d.write("a", "x" + emoji + "\n");
    find(a);
    ASSERT_EQ(ed.cb()->kanji_code, KANJI_UTF8);
    ed.cb()->kanji_code = KANJI_EUC;
    f.type("1");
    std::vector<EmergencySave> saved = emergency_save_buffers(ed);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(TempDir::read(a + ".save"), "1x" + emoji + "\n");
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_EUC);  // the buffer's own code is kept
}

// The text is written under a temporary name and takes the name .save only
// once complete and synced: a save cut short never looks like a whole one.
TEST_F(EmergencySaveTest, ASaveFileTakesItsNameOnlyWhenComplete) {
    std::string a = d.write("a", "a\n");
    // A link planted under the first name is neither followed nor replaced.
    std::string victim = d.write("victim", "victim\n");
    ASSERT_EQ(::symlink(victim.c_str(), (a + ".save").c_str()), 0);
    find(a);
    f.type("3");
    bool seen_early = false;
    int writes = 0;
    ed.files.fault = [&](FileCall c) {
        if (c == FileCall::Write || c == FileCall::Sync) {
            ++writes;
            seen_early |= TempDir::exists(a + ".save.1");
        }
        return 0;
    };
    std::vector<EmergencySave> saved = emergency_save_buffers(ed);
    ed.files.fault = nullptr;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_GT(writes, 0);
    EXPECT_FALSE(seen_early);
    EXPECT_EQ(saved[0].saved, a + ".save.1");
    EXPECT_EQ(TempDir::read(a + ".save.1"), "3a\n");
    EXPECT_EQ(TempDir::read(victim), "victim\n");
    ASSERT_EQ(::unlink((a + ".save").c_str()), 0);

    // A failed write leaves neither a .save file nor the temporary one (nor
    // anything in the home directory, tried next).
    TempDir home;
    const char* old = std::getenv("HOME");
    std::string saved_home = old ? old : "";
    ::setenv("HOME", home.path().c_str(), 1);
    ed.files.fault = [](FileCall c) { return c == FileCall::Sync ? EIO : 0; };
    saved = emergency_save_buffers(ed);
    ed.files.fault = nullptr;
    if (old) ::setenv("HOME", saved_home.c_str(), 1); else ::unsetenv("HOME");
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].saved, "");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a.save.1", "victim"}));
}

using EmergencySaveDeathTest = FileTest;

// A fault the editor dies of saves the changed buffers first, through the
// save the editor gives its terminal, and says where before the panic.
TEST_F(EmergencySaveDeathTest, APanicSavesTheChangedBuffersFirst) {
    std::string a = d.write("a", "a\n");
    find(a);
    f.type("1");
    EXPECT_DEATH(panic(ed.term, "broken"), "qe: saved [^\n]*/a in [^\n]*/a\\.save\npanic: broken\n");
    EXPECT_EQ(TempDir::read(a + ".save"), "1a\n");
}

}  // namespace
}  // namespace qe::test
