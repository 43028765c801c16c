// Where a terminal description comes from: TERMCAP holding an entry, a
// termcap file, the terminfo database (a compiled fixture found through
// TERMINFO), in that order; and what a terminfo description gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/editor.h"
#include "terminal/termcap.h"
#include "terminal/terminal.h"
#include "support/temp_dir.h"

namespace qe::test {
namespace {

// Sets variables for the test and gives them their old values back.
class EnvGuard {
public:
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& n : names_) {
            const char* v = std::getenv(n.c_str());
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i]) setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            else unsetenv(names_[i].c_str());
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

// The fixture descriptions compiled into a private terminfo directory.
class TerminalSources : public ::testing::Test {
protected:
    void SetUp() override {
        std::string command = "tic -x -o " + dir_.path() + " " + QE_SOURCE_DIR + "/tests/fixtures/qeti.terminfo";
        ASSERT_EQ(std::system(command.c_str()), 0) << "tic is needed (Debian ncurses-bin)";
        setenv("TERMINFO", dir_.path().c_str(), 1);
        setenv("TERMCAP", "/nonexistent/qe-termcap", 1);
    }

    std::string string_of(const char* cap) {
        char* next = area_;
        const char* s = termcap_string(tc_, cap, &next, area_ + sizeof area_);
        return s ? s : "(none)";
    }

    EnvGuard env_{{"TERMCAP", "TERMINFO", "TERM"}};
    TempDir dir_;
    TermcapState tc_;
    char buffer_[TERMCAP_ENTRY_SIZE] = {};
    char area_[TERMCAP_ENTRY_SIZE] = {};
};

TEST_F(TerminalSources, TerminfoGivesEveryCapabilityByItsTerminfoName) {
    ASSERT_EQ(termcap_entry(tc_, buffer_, "qeti"), 1);
    EXPECT_TRUE(tc_.terminfo);
    EXPECT_EQ(termcap_number(tc_, "li"), 30);
    EXPECT_EQ(termcap_number(tc_, "co"), 90);
    EXPECT_EQ(termcap_number(tc_, "sg"), -1);
    // Parameterised strings keep their terminfo form and expand as such:
    // cursor motion takes (column, row), the region (bottom, top), a row
    // count the row parameter.
    EXPECT_EQ(string_of("cm"), "\x1b[%i%p1%d;%p2%dH");
    EXPECT_STREQ(termcap_goto(tc_, string_of("cm").c_str(), 9, 4), "\x1b[5;10H");
    EXPECT_STREQ(termcap_goto(tc_, string_of("cs").c_str(), 29, 0), "\x1b[1;30r");
    EXPECT_STREQ(termcap_goto(tc_, string_of("AL").c_str(), 0, 3), "\x1b[3L");
    // A delay is kept as the padding in front, which is never sent.
    EXPECT_EQ(string_of("ce"), "5\x1b[K");
    EXPECT_EQ(string_of("cd"), "2.5*\x1b[J");
    EXPECT_EQ(term_cost(string_of("cd").c_str()), 3);
    // Bytes that termcap syntax escapes come back as they were.
    EXPECT_EQ(string_of("so"), "\x1b[7m:^\\");
    EXPECT_EQ(string_of("sf"), "\n");
    EXPECT_EQ(string_of("ku"), "\x1bOA");
    EXPECT_EQ(string_of("@7"), "\x1bOF");
    EXPECT_EQ(string_of("kD"), "\x1b[3~");
    EXPECT_EQ(string_of("IC"), "(none)");
}

// An entry in TERMCAP is used for the terminal it names and passed over for
// any other; an entry there or in a termcap file comes before terminfo.
TEST_F(TerminalSources, TermcapEntryThenFileThenTerminfo) {
    setenv("TERMCAP", "SC|qeti|GNU screen's entry:co#100:li#40:cm=\\E[%i%d;%dH:up=\\EM:", 1);
    ASSERT_EQ(termcap_entry(tc_, buffer_, "qeti"), 1);
    EXPECT_FALSE(tc_.terminfo);
    EXPECT_EQ(termcap_number(tc_, "co"), 100);
    EXPECT_STREQ(termcap_goto(tc_, string_of("cm").c_str(), 9, 4), "\x1b[5;10H");

    setenv("TERMCAP", "SC|screen:co#100:", 1);
    ASSERT_EQ(termcap_entry(tc_, buffer_, "qeti"), 1);
    EXPECT_TRUE(tc_.terminfo);
    EXPECT_EQ(termcap_number(tc_, "co"), 90);

    std::string file = dir_.write("termcap", "qeti|from a file:co#66:cm=\\E[%i%d;%dH:up=\\EM:\n");
    setenv("TERMCAP", file.c_str(), 1);
    ASSERT_EQ(termcap_entry(tc_, buffer_, "qeti"), 1);
    EXPECT_FALSE(tc_.terminfo);
    EXPECT_EQ(termcap_number(tc_, "co"), 66);

    // Named nowhere: the file's answer, and the entry stays.
    EXPECT_EQ(termcap_entry(tc_, buffer_, "qe-no-such-terminal"), 0);
    EXPECT_EQ(tc_.entry, buffer_);
}

// A terminfo description drives the terminal as a termcap one does, and one
// without cursor motion is refused at set-up with status 1.
TEST_F(TerminalSources, TerminfoDescriptionSetsUpTheTerminalOrIsRefused) {
    setenv("TERM", "qeti", 1);
    Editor ed;
    ed.term.scripted = true;
    ed.term.scripted_rows = 0;
    ed.term.scripted_cols = 0;
    term_open(ed.term);
    term_setup(ed.term);
    EXPECT_EQ(ed.term.rows, 30);
    EXPECT_EQ(ed.term.cols, 90);
    EXPECT_EQ(ed.term.erase_cost, 3);
    ed.term.captured.clear();
    term_move(ed.term, 4, 9);
    term_set_region(ed.term, 2, 20);
    ttflush(ed.term);
    EXPECT_EQ(ed.term.captured, "\x1b[5;10H\x1b[3;21r");

    EXPECT_EXIT(
        {
            setenv("TERM", "qeti-nocup", 1);
            Editor refused;
            refused.term.scripted = true;
            term_open(refused.term);
            term_setup(refused.term);
        },
        ::testing::ExitedWithCode(1), "to stupid");
}

}  // namespace
}  // namespace qe::test
