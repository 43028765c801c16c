// The file I/O layer: line input in pieces, backups, permission bits and
// the write-protection test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <string>

#include "core/editor.h"
#include "files/file_io.h"
#include "support/editor_fixture.h"
#include "support/temp_dir.h"

namespace qe::test {
namespace {

// One result of file_read_line. The defaulted comparison lets a test check a whole file's sequence
// of pieces at once.
struct Piece {
    int status;
    std::string bytes;  // for OK and END only
    bool operator==(const Piece&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows the status and
// the escaped bytes.
void PrintTo(const Piece& p, std::ostream* os) { *os << p.status << ':' << testing::PrintToString(p.bytes); }

// Reads the whole file with a buffer of `size` bytes.
std::vector<Piece> pieces(Editor& ed, const std::string& path, int size) {
    std::vector<Piece> out;
    // A failed open gives no pieces at all, while an empty file gives one empty END.
    if (file_open_read(ed, path.c_str()) != fio::OK) return out;
    std::string buf(static_cast<std::size_t>(size), '\0');
    for (;;) {
        // If an OK or END call left n at -1, substr would take the whole buffer and the comparison
        // would fail.
        int n = -1;
        int s = file_read_line(ed, reinterpret_cast<unsigned char*>(buf.data()), size, &n);
        out.push_back({s, s == fio::LONG || s == fio::ERROR ? std::string(buf) : buf.substr(0, static_cast<std::size_t>(n))});
        // LONG means the line goes on in the next piece and OK that a newline was consumed, so
        // both keep reading.
        if (s == fio::END || s == fio::ERROR) break;
    }
    file_close(ed);
    return out;
}

TEST(FileReadLine, PiecesOfTheCallersSize) {
    EditorFixture f;
    TempDir d;
    std::string l300(300, 'a'), l256(256, 'b');
    using P = std::vector<Piece>;
    // END carries what follows the last newline, so "a\n" ends with an empty one. A line of 300
    // comes as 256 and 44; one of exactly 256 fills a LONG, and its newline then gives an empty
    // OK.
    struct Case {
        std::string content;
        P expected;
    } cases[] = {
        {"", P{{fio::END, ""}}},
        {"x", P{{fio::END, "x"}}},
        {"a\n", P{{fio::OK, "a"}, {fio::END, ""}}},
        {"a\nb", P{{fio::OK, "a"}, {fio::END, "b"}}},
        {l300 + "\nz", P{{fio::LONG, l300.substr(0, 256)}, {fio::OK, l300.substr(0, 44)}, {fio::END, "z"}}},
        {l256 + "\n", P{{fio::LONG, l256}, {fio::OK, ""}, {fio::END, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content));
        EXPECT_EQ(pieces(f.ed(), d.write("f", c.content), READ_PIECE), c.expected);
    }
}

TEST(FileReadLine, ReadErrorAndMissingFile) {
    EditorFixture f;
    TempDir d;
    // The open stays real; only the read fails, so the error arrives as the first and only piece.
    f.ed().files.sys_read = [](int, void*, unsigned long) -> long {
        errno = EIO;
        return -1;
    };
    auto p = pieces(f.ed(), d.write("f", "text"), READ_PIECE);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].status, fio::ERROR);
    EXPECT_EQ(f.echo_line(), "File read error");
    EXPECT_EQ(f.ed().files.read_errno, EIO);
    EXPECT_EQ(file_open_read(f.ed(), d.file("missing").c_str()), fio::NOT_FOUND);
    EXPECT_EQ(file_open_write(f.ed(), d.file("no/such/dir").c_str()), fio::ERROR);
    EXPECT_EQ(f.echo_line(), "Cannot open file for writing: No such file or directory");
}

TEST(FileBackup, RenamesOverAnOldBackup) {
    EditorFixture f;
    TempDir d;
    std::string p = d.write("f", "new");
    d.write("f~", "stale");
    ::chmod(p.c_str(), 0640);
    EXPECT_EQ(file_backup(f.ed(), p.c_str()), 1);
    // The backup is a rename, not a copy: the old name is vacant afterwards and the mode 0640
    // moves with the file.
    EXPECT_FALSE(TempDir::exists(p));
    EXPECT_EQ(TempDir::read(p + "~"), "new");
    EXPECT_EQ(TempDir::mode(p + "~"), 0640);
    EXPECT_EQ(file_backup(f.ed(), p.c_str()), 0);  // nothing to rename
}

TEST(FileModes, BitsAndWriteProtection) {
    TempDir d;
    std::string p = d.write("f", "");
    // 02755 checks that the set-group-ID bit survives as well.
    for (int bits : {0444, 0644, 0600, 02755, 0200}) {
        file_set_mode(p.c_str(), bits);
        EXPECT_EQ(file_mode(p.c_str()), bits);
        // Only the owner's write bit counts, so 0444 is protected even when root runs the test.
        EXPECT_EQ(file_is_write_protected(p.c_str()), (bits & 0200) == 0) << std::oct << bits;
    }
    EXPECT_EQ(file_mode(d.file("missing").c_str()), -1);
    EXPECT_FALSE(file_is_write_protected(d.file("missing").c_str()));
}

}  // namespace
}  // namespace qe::test
