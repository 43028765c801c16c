// Files that are not regular files, and existing files that cannot be read:
// nothing blocks, nothing is shown as a new file, and nothing the user never
// saw can be overwritten by a save.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_fixture.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"

namespace qe::test {
namespace {

class FileKinds : public FileTest {
protected:
    std::string fifo() {
        std::string p = d.file("pipe");
        if (::mkfifo(p.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
        return p;
    }
    // A listening Unix socket, closed with the test.
    std::string socket_file() {
        std::string p = d.file("sock");
        sock_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
        if (::bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind: " << std::strerror(errno);
        return p;
    }
    ~FileKinds() override {
        if (sock_ >= 0) ::close(sock_);
    }
    int sock_ = -1;
};

TEST_F(FileKinds, VisitingRefusesWhatIsNotARegularFile) {
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {
        {fifo(), "a named pipe"},
        {socket_file(), "a socket"},
        {"/dev/null", "a character device"},
        {d.path(), "a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        find(c.path);
        EXPECT_EQ(f.echo_line(), c.path + " is " + c.kind + ", not a regular file");
        EXPECT_EQ(std::string(ed.cb()->file_name), c.path);  // it visits the name, empty and read-only
        EXPECT_EQ(f.text(), "");
        EXPECT_TRUE(ed.cb()->read_only());
        EXPECT_FALSE(ed.cb()->changed());
    }
}

TEST_F(FileKinds, InsertingAndStartupRefuseANamedPipe) {
    std::string pipe = fifo();
    f.set_text("kept");
    f.type(std::string(INSERT_FILE) + pipe + "\r");
    EXPECT_EQ(f.echo_line(), pipe + " is a named pipe, not a regular file");
    EXPECT_EQ(f.text(), "kept");
    EXPECT_FALSE(ed.cb()->read_only());

    visit_startup_files(ed, {{pipe.c_str()}});
    f.type("");
    EXPECT_EQ(ed.cb()->name, "pipe");
    EXPECT_EQ(f.echo_line(), pipe + " is a named pipe, not a regular file");
    EXPECT_TRUE(ed.cb()->read_only());
}

TEST_F(FileKinds, WritingRefusesANamedPipeOrASocketButNotADevice) {
    std::string pipe = fifo();
    std::string sock = socket_file();
    f.set_text("text");
    for (const std::string& target : {pipe, sock}) {
        f.type(std::string(WRITE_FILE) + target + "\r");
        EXPECT_NE(f.echo_line().find(target + " is a "), std::string::npos) << f.echo_line();
        EXPECT_EQ(ed.cb()->name, "*scratch*");
    }
    f.type(std::string(WRITE_FILE) + "/dev/null\r");
    EXPECT_EQ(f.echo_line(), "Wrote /dev/null");
}

// Tests run as root, who reads every file: the refusal is injected.
TEST_F(FileKinds, AnExistingFileThatCannotBeOpenedIsNotANewFile) {
    std::string path = d.write("secret", "never seen\n");
    ed.files.sys_open = [](const char*, int) {
        errno = EACCES;
        return -1;
    };
    find(path);
    ed.files.sys_open = nullptr;
    EXPECT_EQ(f.echo_line(), path + ": Permission denied");
    EXPECT_TRUE(ed.cb()->read_only());
    f.type("x");
    EXPECT_EQ(f.text(), "");
    f.type(SAVE);
    EXPECT_EQ(TempDir::read(path), "never seen\n");
    EXPECT_FALSE(TempDir::exists(path + "~"));

    // A missing file is still a new one.
    find(d.file("fresh"));
    EXPECT_EQ(f.echo_line(), "(New file)");
    EXPECT_FALSE(ed.cb()->read_only());
}

}  // namespace
}  // namespace qe::test
