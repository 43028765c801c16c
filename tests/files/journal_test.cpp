// The journal of changes: what a crash leaves is recovered exactly as it
// stood at the last write, whatever point the journal file was cut at.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/file_fixture.h"
#include "files/files.h"
#include "files/journal.h"
#include "japanese/kanji.h"
#include "text/line.h"

namespace qe::test {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A process id that no process has now: a child that has ended.
long dead_pid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// The lines of the buffer, checking the ring as it goes: links both ways
// and lengths within capacity.
std::vector<std::string> checked_lines(const Buffer* bp) {
    std::vector<std::string> lines;
    for (const Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd) {
        EXPECT_EQ(lp->fwd->back, lp);
        EXPECT_LE(lp->used(), lp->capacity());
        lines.emplace_back(reinterpret_cast<const char*>(lp->text), static_cast<std::size_t>(lp->used()));
    }
    EXPECT_EQ(bp->header->back->fwd, bp->header);
    return lines;
}

// Keys that change text in many ways: typing (2-byte characters too), line
// breaks, deletions both ways, kills and yanks, case changes, transposing,
// regions, undo; and motion between them.
const std::vector<std::string> KEYS = {
    "a", "b", "x ", "\xa4\xa2", "\xb4\xc1\xbb\xfa", "\r", "\r", "\x04", "\x7f", "\x7f", "\x0b", "\x0b",
    "\x19", "\x1f", "\x1f", "\x1bu", "\x1b" "c", "\x14", "\x0f", "\x06", "\x02", "\x0e", "\x10", "\x01",
    "\x05", "\x1b<", "\x1b>", "\x00\x0e\x0e\x17", "\x00\x0e\x18\x15", "\x1b" "d", "\x15" "3z", "\x1b\x7f",
};

struct Flush {
    std::size_t size;  // the journal's length after this write
    std::vector<std::string> lines;
};

class JournalTest : public FileTest {
protected:
    std::string journal(const std::string& file) { return journal_path_beside(file.c_str()); }
    static std::size_t size_of(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    }
};

// A file made by the editor in the code given, then edited at random with
// the journal written now and then. Each cut of the journal, as a crash
// would leave it, is recovered by a second editor into exactly the text of
// the last write before the cut.
class JournalRecovery : public JournalTest, public testing::WithParamInterface<int> {};

TEST_P(JournalRecovery, GivesTheTextOfTheLastWriteBeforeTheCut) {
    const int code = GetParam();
    std::string path = d.file("notes.txt");
    ed.journal.pid = dead_pid();
    find(path);
    f.type("first line \xc6\xfc\xcb\xdc\xb8\xec\rsecond\r\rfourth line and some more words\rlast");
    ed.cb()->kanji_code = static_cast<int8_t>(code);
    f.type(SAVE);
    ASSERT_FALSE(ed.cb()->changed());
    const std::vector<std::string> base = checked_lines(ed.cb());

    std::mt19937 rng(static_cast<unsigned>(1000 + code));
    std::vector<Flush> flushes;
    for (int i = 0; i < 700; ++i) {
        f.type(KEYS[rng() % KEYS.size()]);
        if (rng() % 9 == 0) {
            journal_flush(ed);
            journal_wait_written(ed);
            flushes.push_back({size_of(journal(path)), checked_lines(ed.cb())});
        }
    }
    f.type("tail not written");  // never reaches the journal
    std::string bytes = TempDir::read(journal(path));
    ASSERT_FALSE(flushes.empty());
    ASSERT_EQ(bytes.size(), flushes.back().size);

    // Cuts at every write's end, a byte either side, and at random.
    std::vector<std::size_t> cuts;
    for (const Flush& w : flushes) {
        cuts.push_back(w.size);
        cuts.push_back(w.size - 1);
        if (w.size + 1 < bytes.size()) cuts.push_back(w.size + 1);
    }
    for (int i = 0; i < 20; ++i) cuts.push_back(rng() % bytes.size());

    for (std::size_t cut : cuts) {
        const std::vector<std::string>* expected = &base;
        for (const Flush& w : flushes) {
            if (w.size <= cut) expected = &w.lines;
        }
        d.write(".notes.txt.qe-journal", std::string_view(bytes).substr(0, cut));
        {
            EditorFixture g;
            g.type(std::string(FIND_FILE) + path + "\r");
            g.type("\x1bxrecover-file\r");
            EXPECT_EQ(checked_lines(g.ed().cb()), *expected) << "cut at " << cut << " of " << bytes.size() << ": " << g.echo_line();
            if (expected != &base) {
                EXPECT_TRUE(g.ed().cb()->changed());
            }
        }
    }
}

// The journal's base is the text as read, taken at the first change,
// whatever that is: a file inserted, or typing and then a file inserted.
TEST_F(JournalTest, RecoversFromTheTextAsReadWhateverChangesItFirst) {
    int n = 0;
    for (const char* first : {"\x0e\x18i", "\x0e\x0ex\x18i"}) {
        SCOPED_TRACE(first);
        std::string path = d.write("base" + std::to_string(++n) + ".txt", "one\ntwo\nthree\n");
        std::string other = d.write("other.txt", "inserted a\ninserted b\n");
        EditorFixture e;
        e.ed().journal.pid = dead_pid();
        e.type(std::string(FIND_FILE) + path + "\r");
        e.type(std::string(first) + other + "\r");
        e.type("\x05 end");
        journal_flush(e.ed());
        journal_wait_written(e.ed());
        const std::vector<std::string> edited = checked_lines(e.ed().cb());
        EditorFixture g;
        g.type(std::string(FIND_FILE) + path + "\r");
        g.type("\x1bxrecover-file\r");
        EXPECT_NE(edited, std::vector<std::string>({"one", "two", "three"}));
        EXPECT_EQ(checked_lines(g.ed().cb()), edited) << g.echo_line();
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, JournalRecovery, testing::Values(KANJI_EUC, KANJI_SJIS, KANJI_JIS, KANJI_UTF8, KANJI_NOCONV));

}  // namespace
}  // namespace qe::test

namespace qe::test {
namespace {

TEST_F(JournalTest, IsAPrivateHiddenFileBesideTheFileGoneOnSaveAndKill) {
    std::string path = d.write("a.txt", "alpha\n");
    std::string other = d.write("b.txt", "beta\n");
    find(path);
    f.type("1");
    find(other);
    f.type("2");
    EXPECT_FALSE(TempDir::exists(journal(path)));  // nothing written before the editor waits
    journal_flush(ed);
    journal_wait_written(ed);
    EXPECT_EQ(TempDir::mode(journal(path)), 0600);
    EXPECT_EQ(TempDir::mode(journal(other)), 0600);
    EXPECT_EQ(journal(path), d.file(".a.txt.qe-journal"));

    f.type(SAVE);  // b.txt
    EXPECT_FALSE(TempDir::exists(journal(other)));
    f.type("3");
    journal_flush(ed);
    journal_wait_written(ed);
    f.type(std::string(WRITE_FILE) + d.file("c.txt") + "\r");  // the journal follows the new name
    EXPECT_FALSE(TempDir::exists(journal(other)));
    f.type("4");
    journal_flush(ed);
    EXPECT_TRUE(TempDir::exists(journal(d.file("c.txt"))));
    f.type(SAVE);
    f.type("\x18kc.txt\r");  // killing an unchanged buffer
    f.type("\x18ka.txt\ryes\r");
    EXPECT_FALSE(TempDir::exists(journal(path)));
    EXPECT_EQ(TempDir::read(path), "alpha\n");
}

TEST_F(JournalTest, WritesAfterThreeHundredChangingKeys) {
    std::string path = d.write("a.txt", "");
    find(path);
    f.type(std::string(299, 'x') + "\x06\x06");  // motion changes nothing
    EXPECT_FALSE(TempDir::exists(journal(path)));
    f.type("y");
    EXPECT_TRUE(TempDir::exists(journal(path)));
}

TEST_F(JournalTest, NeverFollowsOrReplacesAPlantedLink) {
    std::string path = d.write("a.txt", "alpha\n");
    std::string target = d.write("target", "keep");
    ASSERT_EQ(symlink(target.c_str(), journal(path).c_str()), 0);
    find(path);
    f.type("x");
    journal_flush(ed);
    journal_wait_written(ed);
    EXPECT_EQ(TempDir::read(target), "keep");
    EXPECT_NE(f.echo_line().find("not journalled"), std::string::npos) << f.echo_line();
}

TEST_F(JournalTest, GoesToTheStateDirectoryWhenTheFilesCannotHoldIt) {
    TempDir state;
    ScopedEnv env("XDG_STATE_HOME", state.path());
    ed.journal.pid = dead_pid();
    std::string path = d.file("missing/new.txt");  // a directory that does not exist
    find(path);
    f.type("text\rmore");
    journal_flush(ed);
    journal_wait_written(ed);
    std::string kept = journal_path_in_state_dir(path.c_str());
    EXPECT_EQ(kept.rfind(state.path() + "/qe/", 0), 0u) << kept;
    EXPECT_EQ(TempDir::mode(kept), 0600);
    EXPECT_EQ(journal_find(path.c_str()), kept);

    // Another editor finds it there and recovers the new file's text.
    EditorFixture g;
    g.type(std::string(FIND_FILE) + path + "\r");
    g.type("\x1bxrecover-file\r");
    EXPECT_EQ(buffer_text(g.ed().cb()), "text\nmore");
    EXPECT_TRUE(g.ed().cb()->changed());
}

// After an emergency save the journals go, except that of a buffer whose
// text could not be saved: it keeps every change, written out first.
TEST_F(JournalTest, AfterAnEmergencySaveOnlyTheUnsavedKeepTheirs) {
    std::string a = d.write("a.txt", "alpha\n");
    std::string b = d.write("b.txt", "beta\n");
    ed.journal.pid = dead_pid();
    find(a);
    f.type("1");
    find(b);
    f.type("2");
    journal_flush(ed);
    journal_wait_written(ed);
    f.type("3");  // not yet written
    journal_after_emergency(ed, {b});
    EXPECT_FALSE(TempDir::exists(journal(a)));
    ASSERT_TRUE(TempDir::exists(journal(b)));

    EditorFixture g;
    g.type(std::string(FIND_FILE) + b + "\r");
    g.type("\x1bxrecover-file\r");
    EXPECT_EQ(buffer_text(g.ed().cb()), "23beta\n");
}

TEST_F(JournalTest, OfALiveEditorIsPointedOutAndNotRecovered) {
    std::string path = d.write("a.txt", "alpha\n");
    ed.journal.pid = getppid();  // a process that runs
    find(path);
    f.type("x");
    journal_flush(ed);
    journal_wait_written(ed);
    EditorFixture g;
    g.type(std::string(FIND_FILE) + path + "\r");
    EXPECT_NE(g.echo_line().find("being edited by process"), std::string::npos) << g.echo_line();
    g.type("\x1bxrecover-file\r");
    EXPECT_NE(g.echo_line().find("in use by process"), std::string::npos) << g.echo_line();
    EXPECT_EQ(buffer_text(g.ed().cb()), "alpha\n");
}

}  // namespace
}  // namespace qe::test
