// The keys of today's terminals on the built program in tmux: arrows, Home,
// End, Page Up/Down and Delete, a bracketed paste, and ESC [ typed slowly,
// with the built-in descriptions and with a TERMCAP file.
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal/termcap.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace qe::test {
namespace {

using Rows = std::vector<std::string>;

struct Terminal {
    const char* term;
    bool termcap_file;  // the descriptions from a TERMCAP file, else the built-in ones
};

const Terminal kTerminals[] = {{"xterm-256color", false}, {"screen", false}, {"xterm-256color", true}, {"screen", true}};

std::string trace(const Terminal& t) { return std::string(t.term) + (t.termcap_file ? " TERMCAP" : " built-in"); }

class KeysE2E : public ::testing::Test {
protected:
    TempDir dir;

    TmuxSession::Env env(const Terminal& t) {
        TmuxSession::Env e{{"TERM", t.term}};
        if (t.termcap_file) {
            std::string path = dir.path() + "/termcap";
            std::ofstream(path) << termcap_builtin();
            e["TERMCAP"] = path;
        }
        return e;
    }
};

bool rows_are(TmuxSession& s, const Rows& expected) {
    return s.wait_for([&](const Rows& rows) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (i >= rows.size() || rows[i] != expected[i]) return false;
        return true;
    });
}

std::string paste(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

TEST_F(KeysE2E, ArrowsHomeEndAndDeleteMoveAndDelete) {
    QE_SKIP_WITHOUT_TMUX();
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(trace(t));
        TmuxSession s({QE_BINARY}, 24, 80, env(t));
        ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
        s.send_keys("abc");
        s.send_key("Enter");
        s.send_keys("def");
        for (const char* key : {"Up", "Left", "Left", "DC"}) s.send_key(key);
        ASSERT_TRUE(rows_are(s, {"ac", "def"})) << s.screen_text();
        EXPECT_EQ(s.cursor(), std::make_pair(0, 1));
        s.send_key("Home");
        s.send_keys("X");
        s.send_key("End");
        s.send_keys("Y");
        s.send_key("Down");
        s.send_key("Right");  // forward-char at the end of the buffer
        ASSERT_TRUE(s.wait_for_text("End of buffer")) << s.screen_text();
        s.send_keys("Z");
        ASSERT_TRUE(rows_are(s, {"XacY", "defZ"})) << s.screen_text();
    }
}

TEST_F(KeysE2E, PageDownAndUpAfterAPaste) {
    QE_SKIP_WITHOUT_TMUX();
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(trace(t));
        TmuxSession s({QE_BINARY}, 24, 80, env(t));
        ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
        std::string text;
        for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
        s.send_keys(paste(text));
        ASSERT_TRUE(s.wait_for_text("line 59")) << s.screen_text();
        s.send_key("Escape");
        s.send_keys("<");
        ASSERT_TRUE(rows_are(s, {"line 0", "line 1"})) << s.screen_text();
        s.send_key("PageDown");
        ASSERT_TRUE(rows_are(s, {"line 20"})) << s.screen_text();
        s.send_key("PageDown");
        ASSERT_TRUE(rows_are(s, {"line 40"})) << s.screen_text();
        s.send_key("PageUp");
        ASSERT_TRUE(rows_are(s, {"line 20"})) << s.screen_text();
    }
}

// tmux's own bracketed paste (paste-buffer -p) comes only to a program that
// turned it on; typed, the line feeds would run newline-and-indent.
TEST_F(KeysE2E, APasteArrivesAsTheTextThatWasCopied) {
    QE_SKIP_WITHOUT_TMUX();
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(trace(t));
        TmuxSession s({QE_BINARY}, 24, 80, env(t));
        ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
        s.send_keys(paste("  if (x) {\r\n\ty;\n}\n"));
        ASSERT_TRUE(rows_are(s, {"  if (x) {", "        y;", "}", ""})) << s.screen_text();
        s.tmux({"set-buffer", "--", "  one\n two\nthree"});
        s.tmux({"paste-buffer", "-p", "-r"});
        ASSERT_TRUE(rows_are(s, {"  if (x) {", "        y;", "}", "  one", " two", "three"})) << s.screen_text();
    }
}

// The editor's process in the pane.
int editor_pid(TmuxSession& s) {
    std::string pane = s.tmux({"display-message", "-p", "#{pane_pid}"});
    int pid = std::stoi(pane);
    for (int depth = 0; depth < 3; ++depth) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (comm >> name && name == "qe") return pid;
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        if (!(children >> pid)) break;
    }
    return -1;
}

// How often the process has gone to sleep so far, and whether it now sleeps
// in a read (its wait for the next key, not the short wait after an ESC).
long sleeps(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

bool reading(int pid) {
    std::ifstream sys("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return sys >> number && number == SYS_read;
}

// Waits until the editor, after taking the ESC, waited for more and went
// back to reading keys: the "[" typed then comes late.
bool escape_taken_alone(int pid, long before) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (sleeps(pid) >= before + 2 && reading(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST_F(KeysE2E, EscapeAndBracketTypedSlowlyAreTwoKeys) {
    QE_SKIP_WITHOUT_TMUX();
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(trace(t));
        TmuxSession s({QE_BINARY}, 24, 80, env(t));
        ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
        int pid = editor_pid(s);
        ASSERT_GT(pid, 0);
        if (!std::ifstream("/proc/" + std::to_string(pid) + "/syscall")) GTEST_SKIP() << "no /proc/PID/syscall";
        s.send_key("C-h");
        s.send_keys("c");
        ASSERT_TRUE(s.wait_for_text("Describe key briefly:")) << s.screen_text();
        ASSERT_TRUE(s.wait_for([&](const Rows&) { return reading(pid); }));
        long before = sleeps(pid);
        s.send_key("Escape");
        ASSERT_TRUE(escape_taken_alone(pid, before));
        s.send_keys("[");
        // ESC [ is the esc prefix's "[" (backward-paragraph), not a key of its own.
        ASSERT_TRUE(s.wait_for([](const Rows& rows) { return rows[23].rfind("ESC [ ", 0) == 0; }))
            << s.screen_text();
        s.send_key("C-h");
        s.send_keys("c");
        s.send_keys("\x1b[A");  // together: the Up key
        ASSERT_TRUE(s.wait_for_text("up runs the command previous-line")) << s.screen_text();
    }
}

}  // namespace
}  // namespace qe::test
