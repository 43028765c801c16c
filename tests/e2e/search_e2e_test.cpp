// Incremental search and query replace on the built program in a real terminal.
#include <gtest/gtest.h>

#include "support/tmux.h"

namespace qe::test {
namespace {

// Types a few words into the scratch buffer, returns to its start, and follows a search or a query
// replace key by key. After a key the tests look at the echo line, the cursor or the text, and
// wait for that state before sending the next one, so a wrong step is reported where it happens.
// Cursor positions are pairs of row and column, both counted from 0.
TmuxSession::Env editor_env() { return {{"TERM", "tmux-256color"}}; }

// Waits until the echo line reads `echo` and the cursor stands at `cursor`.
bool shows(TmuxSession& s, const std::string& echo, std::pair<int, int> cursor) {
    return s.wait_for([&](const std::vector<std::string>& rows) {
        // Text and cursor must match in the same look; the size test comes first because it guards
        // the index 23.
        return rows.size() == 24 && rows[23] == echo && s.cursor() == cursor;
    });
}

TEST(SearchE2E, IncrementalSearchLetterByLetter) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, editor_env());
    ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
    s.send_keys("one tree two");
    s.send_key("Enter");
    s.send_keys("twice");
    s.send_key("Escape");
    s.send_keys("<");
    // The search starts from the cursor, so the positions below hold only once it has reached the
    // start.
    ASSERT_TRUE(s.wait_for([&](const std::vector<std::string>&) { return s.cursor() == std::make_pair(0, 0); }));

    s.send_key("C-s");
    EXPECT_TRUE(shows(s, "I-search:", {0, 0})) << s.screen_text();  // the cursor stays on the text
    s.send_keys("t");
    // The cursor stands after the match: the t of tree is in column 4, so it shows at 5.
    EXPECT_TRUE(shows(s, "I-search: t", {0, 5})) << s.screen_text();
    s.send_keys("w");
    // tree no longer fits, and the match moves on to two, in columns 9 to 11.
    EXPECT_TRUE(shows(s, "I-search: tw", {0, 11})) << s.screen_text();
    s.send_keys("i");
    EXPECT_TRUE(shows(s, "I-search: twi", {1, 3})) << s.screen_text();
    s.send_keys("x");
    EXPECT_TRUE(shows(s, "Failing I-search: twix", {1, 3})) << s.screen_text();
    // DEL takes back one step at a time: first the failed x, then the i, which returns the match
    // from row 1 to row 0.
    s.send_key("BSpace");  // DEL
    EXPECT_TRUE(shows(s, "I-search: twi", {1, 3})) << s.screen_text();
    s.send_key("BSpace");
    EXPECT_TRUE(shows(s, "I-search: tw", {0, 11})) << s.screen_text();
    // C-s with a match showing goes on to the next one, the start of twice.
    s.send_key("C-s");
    EXPECT_TRUE(shows(s, "I-search: tw", {1, 2})) << s.screen_text();
    s.send_key("C-e");  // a command key ends the search and runs
    EXPECT_TRUE(shows(s, "Mark set", {1, 5})) << s.screen_text();

    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(SearchE2E, QueryReplaceAnsweredWithSpaceDelAndBang) {
    QE_SKIP_WITHOUT_TMUX();
    TmuxSession s({QE_BINARY}, 24, 80, editor_env());
    ASSERT_TRUE(s.wait_for_text("*scratch*")) << s.screen_text();
    s.send_keys("Cat cat cat");
    s.send_key("Enter");
    s.send_keys("cat");
    s.send_key("Escape");
    s.send_keys("<");
    s.send_key("Escape");
    s.send_keys("%");
    ASSERT_TRUE(s.wait_for_text("Query replace:")) << s.screen_text();
    s.send_keys("cat");
    s.send_key("Enter");
    ASSERT_TRUE(s.wait_for_text("Query replace cat with:")) << s.screen_text();
    s.send_keys("dog");
    s.send_key("Enter");
    // The lower-case cat also matches Cat, so the first stop is after column 2.
    EXPECT_TRUE(shows(s, "Query replacing cat with dog:", {0, 3})) << s.screen_text();
    s.send_keys(" ");
    EXPECT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
        // The replacement takes over the capital of Cat, and the next match ends at column 7.
        return rows[0] == "Dog cat cat" && s.cursor() == std::make_pair(0, 7);
    })) << s.screen_text();
    // DEL leaves the second cat alone and moves to the third, which ends at column 11.
    s.send_key("BSpace");
    EXPECT_TRUE(s.wait_for([&](const std::vector<std::string>&) { return s.cursor() == std::make_pair(0, 11); }))
        << s.screen_text();
    s.send_keys("!");
    EXPECT_TRUE(s.wait_for([&](const std::vector<std::string>& rows) {
        // The count is one for the space and two for the bang, which carries on into row 1; the
        // skipped match is not counted.
        return rows[0] == "Dog cat dog" && rows[1] == "dog" && rows[23] == "(3 replacements done)";
    })) << s.screen_text();

    s.send_key("C-x");
    s.send_key("C-c");
    EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
}  // namespace qe::test
