// File names: adjust_name and the listing for file-name completion.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/editor.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "support/editor_fixture.h"
#include "support/temp_dir.h"

namespace qe::test {
namespace {

// Sets or removes HOME for the life of the object.
class ScopedHome {
public:
    // A null value stands for HOME not being set at all, which differs from passing "".
    explicit ScopedHome(const char* value) {
        // The old value is copied into a string first, because the pointer from getenv need not
        // survive the setenv or unsetenv below.
        if (const char* old = std::getenv("HOME")) saved_ = old;
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
    }
    ~ScopedHome() {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    // Empty when HOME was not set, so the destructor can tell that apart from HOME set to an empty
    // string.
    std::optional<std::string> saved_;
};

// Turns the null that adjust_name returns for a refused name into a marker, so that the tests can
// compare strings throughout.
std::string adjusted(Editor& ed, const std::string& typed) {
    const char* r = adjust_name(ed, typed.c_str());
    return r ? r : "(refused)";
}

TEST(AdjustName, Normalises) {
    EditorFixture f;
    ScopedHome home("/home/u");
    f.ed().files.directory = "/home/u";
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {
        {"foo", "/home/u/foo"},      {"../foo", "/home/foo"},     {"a//b/./c/", "/home/u/a/b/c"},
        {"~", "/home/u"},            {"~/x", "/home/u/x"},        {"~bob/x", "/home/u/~bob/x"},
        {"", "/home/u"},             {"/", "/"},                  {"/a/..", "/"},
        {"/.", "/"},                 {".", "/home/u"},            {"./", "/home/u"},
        {"x/.", "/home/u/x"},        {".profile", "/home/u/.profile"}, {"..x/y", "/home/u/..x/y"},
        {"a/../../../../b", "/b"},   {"//etc///passwd", "/etc/passwd"}, {"x/..", "/home/u"},
    };
    // In "a/../../../../b" the steps lead from /home/u/a to /home/u, /home and /, where the fourth
    // ".." has nothing left to remove, so the result is /b.
    for (const Case& c : cases) EXPECT_EQ(adjusted(f.ed(), c.typed), c.result) << c.typed;
    // With the root as directory, ".." must stay there and joining a name must not double the
    // slash.
    f.ed().files.directory = "/";
    EXPECT_EQ(adjusted(f.ed(), ".."), "/");
    EXPECT_EQ(adjusted(f.ed(), "x"), "/x");
}

TEST(AdjustName, TildeWithoutHomeIsTheRoot) {
    EditorFixture f;
    ScopedHome home(nullptr);
    f.ed().files.directory = "/home/u";
    EXPECT_EQ(adjusted(f.ed(), "~"), "/");
    EXPECT_EQ(adjusted(f.ed(), "~/x/y"), "/x/y");
    // Nested in the first object and destroyed before it: this one puts back "unset", then the
    // first restores the value from before the test.
    ScopedHome empty("");
    EXPECT_EQ(adjusted(f.ed(), "~/x"), "/x");
}

TEST(AdjustName, RefusesAResultOverThePathLimit) {
    EditorFixture f;
    std::string dir = "/" + std::string(200, 'd') + "/" + std::string(3884, 'e');  // 4086 bytes
    f.ed().files.directory = dir;
    EXPECT_EQ(adjusted(f.ed(), "12345678"), dir + "/12345678");  // 4095 bytes
    // One byte more than the case above: 4086 + 1 for the slash + 9 = 4096, over the limit of
    // 4095.
    EXPECT_EQ(adjusted(f.ed(), "123456789"), "(refused)");
    f.type("");
    EXPECT_EQ(f.echo_line(), "File name too long (over 4095 bytes)");
    // Only the result counts: a long way to a short name is fine.
    EXPECT_EQ(adjusted(f.ed(), "/" + std::string(5000, 'x') + "/../y"), "/y");
    EXPECT_EQ(adjusted(f.ed(), "/" + std::string(4100, 'x')), "(refused)");
}

// Sorts the names because a directory is read in no fixed order, and checks that the returned
// count agrees with the list.
std::vector<std::string> sorted_list(const std::string& prefix, int* count = nullptr) {
    // An entry from before the call: if make_file_list appended instead of replacing, it would
    // show up in each comparison.
    std::vector<std::string> names{"left over"};
    int n = make_file_list(prefix.c_str(), names);
    if (count) *count = n;
    EXPECT_EQ(n, static_cast<int>(names.size()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(MakeFileList, CandidatesOfTheTypedDirectory) {
    TempDir d;
    ::mkdir(d.file("src").c_str(), 0755);
    ::mkdir(d.file("src/make").c_str(), 0755);
    ::mkdir(d.file("src/x.o").c_str(), 0755);
    for (const char* name : {"src/main.c", "src/main.o", "src/other", "src/.o", "src/mad.o"}) d.write(name, "");
    using V = std::vector<std::string>;
    std::string src = d.file("src/");
    // Four entries start with "ma": main.o and mad.o are dropped as object files, and make gets a
    // slash as a directory.
    EXPECT_EQ(sorted_list(src + "ma"), (V{src + "main.c", src + "make/"}));
    EXPECT_EQ(sorted_list(src + "x"), V{src + "x.o/"});  // a directory is no object file
    EXPECT_EQ(sorted_list(src + ".o"), V{});  // the whole candidate ends in ".o"
    EXPECT_EQ(sorted_list(src + "zz"), V{});
    // Every entry, "." and ".." included, with the directory part as typed.
    ScopedChdir in(d.path());
    EXPECT_EQ(sorted_list("src/"), (V{"src/../", "src/./", "src/main.c", "src/make/", "src/other", "src/x.o/"}));
    // Without a slash in the prefix the current directory is listed, which is why the test has
    // changed into the temporary one.
    EXPECT_EQ(sorted_list("sr"), V{"src/"});
    ScopedChdir into_src(d.file("src"));
    EXPECT_EQ(sorted_list(".o"), V{".o"});  // two characters: not an object file
}

TEST(MakeFileList, ADirectoryThatCannotBeOpenedGivesAnEmptyList) {
    TempDir d;
    d.write("plain", "");
    // Starts at a value no listing gives, so that the 0 expected below must come from the call.
    int count = -1;
    EXPECT_TRUE(sorted_list(d.file("missing/x"), &count).empty());
    EXPECT_EQ(count, 0);
    // Here the directory part exists but is a plain file, so it cannot be opened as a directory
    // either.
    EXPECT_TRUE(sorted_list(d.file("plain/x"), &count).empty());
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace qe::test
