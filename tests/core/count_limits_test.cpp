// The largest counts of either sign: every command of the table that takes a
// count comes back from them, and a typed argument saturates instead of
// wrapping round to its own opposite.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "core/keymap.h"
#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

// Commands that leave the editor or stop the process: not run here.
bool leaves_the_editor(const std::string& name) {
    return name == "save-buffers-kill-vemla" || name == "suspend-vemla";
}

// Commands that make one new line per count (a newline, or a line added at
// the buffer's end by a line motion): a huge count asks for as many lines as
// memory holds, which is what it means, so those counts are not run here.
bool makes_lines(const std::string& name, int count) {
    bool down = name == "newline" || name == "newline-and-indent" || name == "c-newline-and-indent" ||
                name == "open-line" || name == "next-line";
    return (down && count > 0) || (name == "previous-line" && count < 0);
}

// Bounded by the longest line, but every bracket inserted looks for its
// match back over all the ones before it: seconds here, minutes under the
// sanitizers.
bool quadratic(const std::string& name, int count) { return name == "blink-matching-paren-hack" && count == INT_MAX; }

// Runs the command in a child on a small buffer with two windows.
pid_t start_child(CommandFn fn, int count) {
    pid_t pid = fork();
    if (pid == 0) {
        EditorFixture f(12, 40);
        f.set_text("alpha beta\n\tgamma " "\xC6\xFC\xCB\xDC" "\ndelta\n\nepsilon");
        split_window_vertically(f.ed(), 0, 1);
        f.ed().cw()->mark_line = f.ed().cw()->dot_line->fwd;
        fn(f.ed(), arg::DIGITS, count);
        display_update(f.ed());
        _exit(0);
    }
    return pid;
}

struct Child {
    std::string what;
    pid_t pid;
    std::chrono::steady_clock::time_point deadline;
};

// Empty when the child finished well within its time, else what went wrong.
std::string outcome(const Child& run) {
    int status = 0;
    while (waitpid(run.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > run.deadline) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            return "still running after 30 s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                               : "exit status " + std::to_string(WEXITSTATUS(status));
}

TEST(CountLimits, EveryCountingCommandReturnsFromTheExtremeCounts) {
    const int counts[] = {INT_MAX, INT_MIN, -INT_MAX, 0};
    const CommandRow* table = command_table();
    // A few children at a time; each has its own deadline.
    constexpr std::size_t AT_ONCE = 4;
    std::vector<Child> running;
    auto finish_first = [&] {
        std::string how = outcome(running.front());
        EXPECT_EQ(how, "") << running.front().what;
        running.erase(running.begin());
    };
    for (int i = 0; i < command_count(); ++i) {
        if (!table[i].fn || leaves_the_editor(table[i].name)) continue;
        for (int count : counts) {
            if (makes_lines(table[i].name, count) || quadratic(table[i].name, count)) continue;
            if (running.size() == AT_ONCE) finish_first();
            running.push_back({std::string(table[i].name) + " with count " + std::to_string(count),
                               start_child(table[i].fn, count), std::chrono::steady_clock::now() + std::chrono::seconds(30)});
        }
    }
    while (!running.empty()) finish_first();
}

// Typed at the end of the buffer (the dot on no line yet), a count past the
// longest line is refused like anywhere else, and nothing is inserted.
TEST(CountLimits, AnInsertTooLongForALineIsRefusedAtTheBufferEnd) {
    for (const char* keys : {"\x15" "40001x", "\x15" "2147483647x"}) {
        EditorFixture f;
        f.ed().line_store.line_max = TEST_LINE_LIMIT;
        f.type(keys);
        EXPECT_EQ(f.echo_line(), "Line too long") << keys;
        EXPECT_EQ(f.text(), "");
    }
}

// The value a typed argument gives the command after it.
int argument_after(const std::string& keys) {
    EditorFixture f;
    keymap_bind(f.ed(), mode_map(f.ed(), MapId::Fundamental), ctrl('t'),
                [](Editor& ed, int, int n) -> int {
                    ed.core.this_command = n;  // the count, read back below
                    return TRUE;
                },
                nullptr);
    f.queue(keys + "\x14");
    f.step();
    return f.ed().core.this_command;
}

TEST(CountLimits, TypedArgumentsSaturate) {
    const struct {
        std::string keys;
        int count;
    } cases[] = {
        {"\x15" "2147483647", INT_MAX},
        {"\x15" "2147483648", INT_MAX},           // used to wrap to INT_MIN
        {"\x15" "99999999999999", INT_MAX},
        {"\x15-2147483648", -INT_MAX},            // negating can no longer overflow
        {"\x1b-99999999999", -INT_MAX},
        {std::string(17, '\x15'), INT_MAX},       // 4^17 is past INT_MAX
        {"\x15" "123", 123},
        {"\x15-", -4},
    };
    for (const auto& c : cases) EXPECT_EQ(argument_after(c.keys), c.count) << c.keys;
}

}  // namespace
}  // namespace qe::test
