/*
 * Runs the termcap reader from finding an entry to sending a decoded string. An entry is looked up
 * by name, its continuation lines are joined and its tc reference is followed, and the text lands
 * in the caller's buffer with tc.entry pointing at it. The number and string readers then search
 * tc.entry, so a lookup or a direct assignment has to come first. String values are decoded into
 * an area that the caller advances through a next pointer. Cursor motion strings are expanded into
 * a buffer inside TermcapState, and padding is stripped on output.
 */
#include "terminal/termcap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "terminal/termcap_internal.h"

namespace qe {
namespace {

// Restores TERMCAP as it was when the guard was made.
class TermcapEnvGuard {
public:
    TermcapEnvGuard() {
        // The value is copied because a later setenv or unsetenv may invalidate the pointer that
        // getenv returned.
        if (const char* v = std::getenv("TERMCAP")) saved_ = v;
    }
    ~TermcapEnvGuard() {
        // An unset variable and an empty one are different states, so the optional records whether
        // there was a value at all.
        if (saved_) {
            setenv("TERMCAP", saved_->c_str(), 1);
        } else {
            unsetenv("TERMCAP");
        }
    }
    // A copy would restore the variable a second time, at a moment of its own.
    TermcapEnvGuard(const TermcapEnvGuard&) = delete;
    TermcapEnvGuard& operator=(const TermcapEnvGuard&) = delete;

private:
    std::optional<std::string> saved_;
};

// A temporary file holding the given text, removed when it goes.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        path_ = (std::filesystem::temp_directory_path() / "qe_termcap_XXXXXX").string();
        // mkstemp replaces the X's in place, so path_ holds the real name only after this call.
        int fd = mkstemp(path_.data());
        // An ASSERT macro returns from the function and does not compile in a constructor, hence
        // EXPECT and the explicit test of fd.
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            close(fd);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// Looks names up in a termcap file given as text, through TERMCAP.
class TermcapFileTest : public ::testing::Test {
protected:
    void use(const std::string& text) {
        // Replacing the file removes the previous one, so TERMCAP must be pointed at the new path
        // straight afterwards.
        file_.emplace(text);
        setenv("TERMCAP", file_->path(), 1);
    }
    int lookup(const char* name) { return termcap_entry(tc, buffer, name); }

    // Declared first so that TERMCAP is saved before a test can call use(), and restored after
    // file_ has been removed.
    TermcapEnvGuard guard_;
    std::optional<TempFile> file_;
    TermcapState tc;
    char buffer[TERMCAP_ENTRY_SIZE] = {};
};

TEST_F(TermcapFileTest, JoinsContinuationLinesAndMatchesEveryName) {
    const std::string long_junk = "#" + std::string(3000, 'j') + "\n";
    const std::string long_letters = std::string(2500, 'q') + "\n";  // no ':' nor '|'
    // The line under "other" starts like a names line for xx but continues that entry, so its
    // li#99 must not be found. Inside the xx entry, the comment line and the blank line add
    // nothing and leading tabs are dropped, which leaves ":co#80:" followed directly by ":li#24:".
    use(long_junk + long_letters +
        "# comment\n"
        "\n"
        "#old|xx|commented out:li#99:\n"
        "other|y:co#1:\\\n"
        "\txx|not a names line:li#99:\n"
        "xx|alias|long description:co#80:\\\n"
        "\t# a comment inside the entry\\\n"
        "\t\\\n"
        "\t:li#24:\n"
        "crlf|dos:co#5:\\\r\n"
        "  \t:li#6:\r\n"
        "bare\n"
        "solo|nocolon\n");

    for (const char* name : {"xx", "alias", "long description"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(lookup(name), 1);
        EXPECT_EQ(tc.entry, buffer);
        EXPECT_STREQ(buffer, ":co#80::li#24:");
    }
    // A backslash before CR LF still continues the line, and neither the CR nor the leading blanks
    // reach the entry.
    ASSERT_EQ(lookup("dos"), 1);
    EXPECT_STREQ(buffer, ":co#5::li#6:");
    // Names match whole, never as a prefix or a part of the names field.
    for (const char* name : {"x", "xx|alias", "long", "bare"}) {
        SCOPED_TRACE(name);
        // "bare" does stand in the file, but a line with neither '|' nor ':' names no entry.
        EXPECT_EQ(lookup(name), 0);
        EXPECT_STREQ(buffer, "");
    }
    // A names line without ':' still matches; its entry is empty.
    EXPECT_EQ(lookup("nocolon"), 1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(TermcapFileTest, TcReplacesItsFieldAndEarlierFieldsWin) {
    use("base|the base:co#80:li#24:cm=B:\n"
        "mid:li#30:tc=base:zz=dropped:\n"
        "top:co#132:\\\n"
        "\t:tc=mid:\n"
        "cancelled:co#80:tc@:li#24:\n");
    ASSERT_EQ(lookup("top"), 1);
    // ":co#132:" and the colon before tc stay, then mid gives ":li#30:" and base the rest. What
    // follows a tc field is lost, which is why zz is not found below. Searches take the first
    // match, so co is 132 and not 80.
    EXPECT_STREQ(buffer, ":co#132:::li#30::co#80:li#24:cm=B:");
    EXPECT_EQ(termcap_number(tc, "co"), 132);
    EXPECT_EQ(termcap_number(tc, "li"), 30);
    char area[64];
    char* next = area;
    EXPECT_EQ(termcap_string(tc, "zz", &next, area + sizeof area), nullptr);
    EXPECT_STREQ(termcap_string(tc, "cm", &next, area + sizeof area), "B");
    // Only a string-valued tc refers to another entry.
    ASSERT_EQ(lookup("cancelled"), 1);
    EXPECT_EQ(termcap_number(tc, "li"), 24);
}

TEST_F(TermcapFileTest, MissingTcTargetEndsTheEntryWhereTheTcWas) {
    use("lost:co#80:tc=nowhere:li#24:\n");
    // The result is 0 although "lost" itself was found, yet the buffer and tc.entry are already
    // filled in. A caller must go by the result and not by tc.entry.
    EXPECT_EQ(lookup("lost"), 0);
    EXPECT_EQ(tc.entry, buffer);
    EXPECT_STREQ(buffer, ":co#80:");
}

TEST_F(TermcapFileTest, TcLoopsStop) {
    use("a:co#1:tc=b:\n"
        "b:li#2:tc=a:\n"
        "self:co#3:tc=self:\n");
    // The second visit to a name ends the walk with 0; the fields gathered before it stay in the
    // buffer.
    EXPECT_EQ(lookup("a"), 0);
    EXPECT_STREQ(buffer, ":co#1::li#2:");
    EXPECT_EQ(lookup("self"), 0);
    EXPECT_STREQ(buffer, ":co#3:");
}

TEST_F(TermcapFileTest, LongTcChainOfDistinctNamesIsFollowed) {
    std::string text;
    std::string expected;
    // Ten references in a row must resolve, so a loop cannot be told merely by a chain reaching
    // that length.
    for (int i = 0; i < 10; ++i) {
        text += "n" + std::to_string(i) + ":c" + std::to_string(i) + ":tc=n" +
                std::to_string(i + 1) + ":\n";
        expected += ":c" + std::to_string(i) + ":";
    }
    text += "n10:end:\n";
    expected += ":end:";
    use(text);
    EXPECT_EQ(lookup("n0"), 1);
    EXPECT_EQ(buffer, expected);
}

TEST_F(TermcapFileTest, MissingFileAndUnknownNameLeaveTheEntryAlone) {
    // A name that no source knows: the missing file is what is reported.
    setenv("TERMCAP", "/nonexistent/qe-termcap", 1);
    EXPECT_EQ(lookup("qe-no-such-terminal"), -1);
    // Without a matching name tc.entry is not set, unlike the case where only the tc target is
    // missing.
    EXPECT_EQ(tc.entry, nullptr);

    use("known:co#80:\n");
    EXPECT_EQ(lookup("unknown"), 0);
    EXPECT_EQ(tc.entry, nullptr);
}

// Fails every open after the first, as a file removed between passes would.
FILE* open_once(const void* context) {
    // The opener receives a const pointer but has to count its calls. Casting const away is valid
    // because the caller's pair is not itself const.
    auto* state = static_cast<std::pair<const char*, int>*>(const_cast<void*>(context));
    return state->second++ == 0 ? termcap_open_text(state->first) : nullptr;
}

TEST(TermcapEntry, ReopenFailureForTcIsAnError) {
    std::pair<const char*, int> state{"t:co#80:tc=u:\nu:li#24:\n", 0};
    TermcapState tc;
    char buffer[TERMCAP_ENTRY_SIZE];
    // The first open finds t; following tc=u opens the text again and fails. The result is -1 and
    // not 0, even though t was read and u is in the text.
    EXPECT_EQ(termcap_entry_from(tc, buffer, "t", open_once, &state), -1);
    EXPECT_EQ(tc.entry, buffer);
}

TEST(TermcapEntryDeathTest, OversizedEntriesAndTruncatedFilesAreFatal) {
    // ":" + 500 bytes from the first line, k bytes from the second: the
    // entry and its zero must fit in TERMCAP_ENTRY_SIZE bytes.
    auto entry_of_length = [](int length) {
        // ':' and 500 a's make 501 bytes, and the second line adds length - 501 more, since its
        // tab is dropped. The length must therefore be at least 501.
        return "big:" + std::string(500, 'a') + "\\\n\t" + std::string(length - 501, 'b') + "\n";
    };
    auto run = [](const std::string& text, const char* name) {
        TermcapState tc;
        char buffer[TERMCAP_ENTRY_SIZE];
        int found = termcap_entry_from(tc, buffer, name, termcap_open_text, text.c_str());
        // The reader itself exits with 1 on a fatal error, so success uses 0 and any other outcome
        // 2, which keeps the three apart in the child process.
        std::exit(found == 1 && std::strlen(buffer) < TERMCAP_ENTRY_SIZE ? 0 : 2);
    };
    // The longest entry that fits: its last byte is followed by the zero in the final place of the
    // buffer. One byte more is fatal.
    EXPECT_EXIT(run(entry_of_length(TERMCAP_ENTRY_SIZE - 1), "big"),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(run(entry_of_length(TERMCAP_ENTRY_SIZE), "big"),
                ::testing::ExitedWithCode(1), "^termcap: tcbuf too long\n$");
    // The referenced entry gets only the room the tc field leaves.
    EXPECT_EXIT(run("t:" + std::string(300, 'c') + ":tc=big:\n" + entry_of_length(800), "t"),
                ::testing::ExitedWithCode(1), "^termcap: tcbuf too long\n$");
    // The backslash promises another line, but the text ends there.
    EXPECT_EXIT(run("cut:co#80:\\\n", "cut"), ::testing::ExitedWithCode(1),
                "^termcap: unexpected eof\n$");
}

TEST(TermcapNumber, ReadsDecimalDigitsUpToTheNextField) {
    struct Case {
        const char* entry;
        int expected;
    };
    // Characters up to the next ':' each count as value * 10 + (c - '0'), so "8x" gives 80 + 72 =
    // 152. An empty number is 0, while a string, a flag, a cancelled or an absent capability gives
    // -1. In ":xco#80:" the name does not start the field, so it is no match.
    const Case cases[] = {
        {":co#80:li#24:", 80},
        {":li#24:co#132", 132},
        {":co#8x:", 8 * 10 + ('x' - '0')},
        {":co#:", 0},
        {":co@:co#80:", -1},  // cancelled: the first occurrence wins
        {":co=80:", -1},
        {":co:", -1},
        {":xco#80:", -1},
        {":li#24:", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        TermcapState tc;
        tc.entry = c.entry;
        EXPECT_EQ(termcap_number(tc, "co"), c.expected);
    }
    TermcapState none;
    EXPECT_EQ(termcap_number(none, "co"), -1);
}

TEST(TermcapString, DecodesEscapes) {
    struct Case {
        const char* value;
        std::string expected;
    };
    // An octal escape takes at most three digits: \0101 is \010, a backspace, and then '1'. A
    // caret keeps the low five bits of the next character, even of a colon: ':' is 0x3a and gives
    // 0x1a, without ending the field. A decoded zero ends the string, so the b in "a\0b" is not
    // stored.
    const Case cases[] = {
        {"\\E[%d;%dH", "\033[%d;%dH"},
        {"^A^a^[", "\x01\x01\x1b"},
        {"^?", "\x1f"},
        {"^:", "\x1a"},
        {"\\101\\1x\\0101", "A\x01x\b1"},
        {"\\377", "\xff"},
        {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
        {"a\\:b\\\\c\\q\\^", "a:b\\cq^"},
        {"ab:cd", "ab"},
        {"a\\0b", "a"},
        {"^@b", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // No closing colon is added, so most of these values end with the entry itself.
        const std::string entry = std::string(":xx=") + c.value;
        TermcapState tc;
        tc.entry = entry.c_str();
        char area[64];
        std::memset(area, '!', sizeof area);
        char* next = area;
        char* s = termcap_string(tc, "xx", &next, area + sizeof area);
        ASSERT_EQ(s, area);
        EXPECT_EQ(std::string(s), c.expected);
        // next moves just past the terminating zero, where the following string will start.
        EXPECT_EQ(next, area + c.expected.size() + 1);
    }
}

TEST(TermcapString, StoresSuccessiveStringsAndIgnoresOtherCapabilities) {
    TermcapState tc;
    tc.entry = ":co#80:ce=\\E[K:xx@:xx=no:fl:so=\\E[7m:";
    char area[32];
    char* next = area;
    char* ce = termcap_string(tc, "ce", &next, area + sizeof area);
    char* so = termcap_string(tc, "so", &next, area + sizeof area);
    EXPECT_STREQ(ce, "\033[K");
    EXPECT_STREQ(so, "\033[7m");
    // ESC, '[', 'K' and the zero take four bytes, so the strings lie back to back.
    EXPECT_EQ(so, ce + 4);
    char* const after = next;
    // co is a number, xx is cancelled before its later "=no", fl is a flag and zz is absent. A
    // failed search of this kind must leave next where it was.
    for (const char* name : {"co", "xx", "fl", "zz"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(termcap_string(tc, name, &next, area + sizeof area), nullptr);
        EXPECT_EQ(next, after);
    }
    TermcapState none;
    EXPECT_EQ(termcap_string(none, "ce", &next, area + sizeof area), nullptr);
}

TEST(TermcapGoto, ExpandsDirectives) {
    struct Case {
        const char* str;
        int column;
        int row;
        std::string expected;
    };
    // The row is output first, then the column. %B turns 25 into 2 * 16 + 5 = 37, %D turns 37 into
    // 37 - 2 * 5 = 27, and %n flips the bits of 96, so 1 becomes 97. %2 and %3 pad with zeros but
    // do not cut longer numbers. An unknown or unfinished directive replaces the whole result with
    // OOPS, including text already written.
    const Case cases[] = {
        {"\033[%i%d;%dH", 9, 4, "\033[5;10H"},
        {"%d,%d,%d", 3, 7, "7,3,3"},  // the column stays current
        {"%r%d,%d", 3, 7, "3,7"},
        {"%2;%2", 5, 123, "123;05"},
        {"%3;%3", 1234, 7, "007;1234"},
        {"%.%.", 'A', 'B', "BA"},
        {"%+ %+!", 1, 3, "#\""},
        {"%>a!%d;%>a!%d", 'a', 'b', "131;97"},  // only a value above 'a' grows
        {"%B%d;%d%B%d", 10, 25, "37;1016"},
        {"%D%d", 0, 37, "27"},
        {"%n%d;%d", 2, 1, "97;98"},
        {"%i%r%i%d;%d", 0, 10, "2;12"},
        {"100%%", 0, 0, "100%"},
        {"\033[%d;%dx%q", 1, 1, "OOPS"},
        {"ab%", 1, 1, "OOPS"},
        {"%+", 1, 1, "OOPS"},
        {"%>a", 1, 1, "OOPS"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str);
        TermcapState tc;
        const char* result = termcap_goto(tc, c.str, c.column, c.row);
        // The result lives in the state, so a caller that needs it for longer must copy it before
        // the next expansion.
        EXPECT_EQ(result, tc.goto_result);
        EXPECT_EQ(std::string(result), c.expected);
    }
}

TEST(TermcapGoto, TruncatesLongExpansionsToTheResultBuffer) {
    std::string numbers;
    std::string numbers_expanded = "456";
    for (int i = 0; i < 40; ++i) {
        numbers += "%3";
        // The first %3 prints the row, 456; the other 39 print the column, which stays current.
        if (i > 0) numbers_expanded += "123";
    }
    const std::string literal(200, 'x');
    const std::pair<std::string, std::string> cases[] = {{numbers, numbers_expanded},
                                                         {literal, literal}};
    for (const auto& [str, expanded] : cases) {
        SCOPED_TRACE(str);
        TermcapState tc;
        EXPECT_EQ(termcap_goto(tc, str.c_str(), 123, 456),
                  expanded.substr(0, TERMCAP_GOTO_SIZE - 1));
    }
}

TEST(TermcapPut, SkipsThePaddingPrefixOnly) {
    struct Case {
        const char* str;
        std::string expected;
    };
    // Leading digits, a dot and a star are padding, so "12" sends nothing. Once the string proper
    // has begun, digits are sent, as the final 5 shows.
    const Case cases[] = {
        {"5*\033[K", "\033[K"},
        {"10.\033[J", "\033[J"},
        {"3.5*\033[2J", "\033[2J"},
        {"\033[2J5", "\033[2J5"},
        {"12", ""},
        {"\xff", "\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str);
        std::string sent;
        termcap_put(
            c.str, 1,
            [](void* context, int byte) {
                // A byte such as 0xff must arrive as 255 and not sign-extended to -1.
                EXPECT_GE(byte, 0);
                EXPECT_LE(byte, 255);
                static_cast<std::string*>(context)->push_back(static_cast<char>(byte));
            },
            &sent);
        EXPECT_EQ(sent, c.expected);
    }
}

// A builtin terminal is covered by the next test only if its name is listed here.
constexpr const char* BUILTIN_NAMES[] = {
    "xterm", "xterm-256color", "screen", "screen-256color", "tmux", "tmux-256color",
    "vt100", "vt220", "linux", "rxvt-unicode", "rxvt-unicode-256color", "ansi",
};

TEST(TermcapBuiltin, EveryTerminalHasWhatTheDriverNeeds) {
    for (const char* name : BUILTIN_NAMES) {
        SCOPED_TRACE(name);
        TermcapState tc;
        char buffer[TERMCAP_ENTRY_SIZE];
        ASSERT_EQ(termcap_entry_from(tc, buffer, name, termcap_open_text, termcap_builtin()), 1);
        EXPECT_EQ(std::strstr(buffer, ":tc="), nullptr);
        char area[TERMCAP_ENTRY_SIZE];
        char* next = area;
        for (const char* cap : {"up", "ce", "cd", "so", "se", "sf"}) {
            SCOPED_TRACE(cap);
            const char* s = termcap_string(tc, cap, &next, area + sizeof area);
            ASSERT_NE(s, nullptr);
            // The bare newline is allowed for capabilities such as sf, where scrolling needs no
            // escape sequence.
            EXPECT_TRUE(s[0] == '\033' || std::string(s) == "\n") << s;
        }
        const char* cm = termcap_string(tc, "cm", &next, area + sizeof area);
        ASSERT_NE(cm, nullptr);
        // Row 4 and column 9 count from zero, while the terminal counts from one.
        EXPECT_STREQ(termcap_goto(tc, cm, 9, 4), "\033[5;10H");
        EXPECT_EQ(termcap_number(tc, "sg"), -1);
        // Both members of each pair, or neither.
        const std::pair<const char*, const char*> pairs[] = {
            {"al", "dl"}, {"AL", "DL"}, {"ti", "te"}, {"cs", "sr"}};
        for (const auto& [a, b] : pairs) {
            SCOPED_TRACE(a);
            // Compares absence with absence: the check fails when exactly one of the two is
            // missing.
            EXPECT_EQ(termcap_string(tc, a, &next, area + sizeof area) == nullptr, termcap_string(tc, b, &next, area + sizeof area) == nullptr);
        }
    }
}

TEST(TermcapBuiltin, TmuxStandoutOverridesScreens) {
    TermcapState tc;
    char buffer[TERMCAP_ENTRY_SIZE];
    char area[64];
    char* next = area;
    ASSERT_EQ(termcap_entry_from(tc, buffer, "tmux-256color", termcap_open_text, termcap_builtin()), 1);
    // The tmux value has to come ahead of any inherited one, because the first match wins.
    EXPECT_STREQ(termcap_string(tc, "so", &next, area + sizeof area), "\033[7m");
    EXPECT_STREQ(termcap_string(tc, "se", &next, area + sizeof area), "\033[27m");
    EXPECT_EQ(termcap_number(tc, "co"), 80);
}

TEST(TermcapBuiltin, UsedWhenNeitherTermcapNorEtcTermcapExists) {
    // With that file present the lookup could be answered from it, and the builtin text would not
    // be what is tested.
    if (FILE* f = std::fopen("/etc/termcap", "r")) {
        std::fclose(f);
        GTEST_SKIP() << "/etc/termcap exists here";
    }
    TermcapEnvGuard guard;
    unsetenv("TERMCAP");
    TermcapState tc;
    char buffer[TERMCAP_ENTRY_SIZE];
    EXPECT_EQ(termcap_entry(tc, buffer, "vt100"), 1);
    EXPECT_EQ(termcap_number(tc, "li"), 24);
    // With the builtin text as a source, an unknown name is 0, not the -1 of a file that cannot be
    // opened.
    EXPECT_EQ(termcap_entry(tc, buffer, "no-such-terminal"), 0);
}

}  // namespace
}  // namespace qe
