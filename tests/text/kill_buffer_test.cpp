#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/editor_fixture.h"
#include "text/kill_buffer.h"
#include "text/line.h"
#include "text_test_util.h"

namespace qe::test {
namespace {

class KillBufferTest : public ::testing::Test {
protected:
    EditorFixture f;
    Editor& ed = f.ed();
    KillBuffer& kb = ed.kill;

    void append(const std::string& s) {
        for (char c : s) ASSERT_EQ(kinsert(ed, static_cast<unsigned char>(c), 1), TRUE);
    }
    void prepend(const std::string& s) {
        for (auto it = s.rbegin(); it != s.rend(); ++it) ASSERT_EQ(kinsert(ed, static_cast<unsigned char>(*it), 2), TRUE);
    }
};

TEST_F(KillBufferTest, AppendingGrowthLeavesRoomInFront) {
    EXPECT_EQ(kb.storage, nullptr);
    append("a");
    EXPECT_EQ(kb.capacity, KILL_GROWTH);
    EXPECT_EQ(kb.start, KILL_APPEND_ROOM);
    EXPECT_EQ(kb.end, KILL_APPEND_ROOM + 1);

    // Fill up to the capacity; the next byte grows the storage and the text
    // starts again at 2048.
    std::string text = "a" + std::string(KILL_GROWTH - KILL_APPEND_ROOM - 1, 'b');
    append(text.substr(1));
    ASSERT_EQ(kb.end, kb.capacity);
    append("c");
    text += "c";
    EXPECT_EQ(kb.capacity, 2 * KILL_GROWTH);
    EXPECT_EQ(kb.start, KILL_APPEND_ROOM);
    EXPECT_EQ(kb.end, KILL_APPEND_ROOM + static_cast<int>(text.size()));
    EXPECT_TRUE(kill_text(ed) == text);
}

TEST_F(KillBufferTest, PrependingGrowthAddsTheNewRoomInFront) {
    prepend("z");  // an empty buffer: start 0, grown for prepending
    EXPECT_EQ(kb.capacity, KILL_GROWTH);
    EXPECT_EQ(kb.start, KILL_GROWTH - 1);
    EXPECT_EQ(kb.end, KILL_GROWTH);

    std::string text = std::string(KILL_GROWTH - 1, 'y') + "z";
    prepend(text.substr(0, KILL_GROWTH - 1));
    ASSERT_EQ(kb.start, 0);
    prepend("x");
    text = "x" + text;
    EXPECT_EQ(kb.capacity, 2 * KILL_GROWTH);
    EXPECT_EQ(kb.start, KILL_GROWTH - 1);  // 8192 more in front, one of them used
    EXPECT_EQ(kb.end, 2 * KILL_GROWTH);
    EXPECT_TRUE(kill_text(ed) == text);

    // Growing for prepending after an appending growth keeps the 2048 in front too.
    kill_clear(ed);
    append("ab");
    prepend(std::string(KILL_APPEND_ROOM + 1, 'p'));
    EXPECT_EQ(kb.capacity, 2 * KILL_GROWTH);
    EXPECT_EQ(kb.start, KILL_APPEND_ROOM + KILL_GROWTH - (KILL_APPEND_ROOM + 1));
    EXPECT_TRUE(kill_text(ed) == std::string(KILL_APPEND_ROOM + 1, 'p') + "ab");
}

TEST_F(KillBufferTest, EachGrowthAtLeastDoublesTheStorage) {
    // So a kill of n bytes copies the text O(log n) times, not O(n / 8192).
    int last = 0;
    int growths = 0;
    for (int i = 0; i < 1 << 20; ++i) {
        ASSERT_EQ(kinsert(ed, 'g', i % 2 ? 1 : 2), TRUE);
        if (kb.capacity != last) {
            if (last) {
                EXPECT_GE(kb.capacity, 2 * last) << i;
            }
            last = kb.capacity;
            ++growths;
        }
    }
    EXPECT_LE(growths, 20);
    EXPECT_EQ(kb.size(), 1 << 20);
}

// Near the most an int counts, doubling gives way to what is needed.
TEST(KillGrowth, DoublesButNeverPastTheMostAnIntCounts) {
    struct Case {
        int capacity;
        long need;
        long wanted;
    } cases[] = {
        {0, 1, KILL_GROWTH},
        {KILL_GROWTH, KILL_GROWTH + 1, 2 * KILL_GROWTH},
        {1 << 20, 3L << 20, 3L << 20},
        {1 << 30, (1L << 30) + 1, INT32_MAX},             // doubling would pass INT32_MAX: held to it
        {1 << 30, INT32_MAX, INT32_MAX},
        {INT32_MAX - 10, INT32_MAX, INT32_MAX},
        {1 << 30, static_cast<long>(INT32_MAX) + 1, -1},  // more than it can hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        EXPECT_EQ(kill_growth(c.capacity, c.need), c.wanted);
    }
}

TEST_F(KillBufferTest, DeletingALargeChunkGrowsUntilItFits) {
    std::string big(3 * KILL_GROWTH, 'q');
    f.set_text(big + "\nrest");
    ASSERT_EQ(ldelete(ed, static_cast<long>(big.size()) + 1, 1), TRUE);
    EXPECT_EQ(kb.start, KILL_APPEND_ROOM);
    EXPECT_EQ(kb.capacity, 4 * KILL_GROWTH);  // the least that holds 2048 + 24577 bytes
    EXPECT_TRUE(kill_text(ed) == big + "\n");
    EXPECT_EQ(f.text(), "rest");
}

TEST_F(KillBufferTest, CharAtReadsTheKilledTextOnly) {
    EXPECT_EQ(kill_char_at(ed, 0), -1);
    append("\xA4\xA2x");
    EXPECT_EQ(kill_char_at(ed, -1), -1);
    EXPECT_EQ(kill_char_at(ed, 0), 0xA4);
    EXPECT_EQ(kill_char_at(ed, 2), 'x');
    EXPECT_EQ(kill_char_at(ed, 3), -1);
}

TEST_F(KillBufferTest, ClearFreesTheStorage) {
    append("abc");
    kill_clear(ed);
    EXPECT_EQ(kb.storage, nullptr);
    EXPECT_EQ(kb.capacity, 0);
    EXPECT_EQ(kb.start, 0);
    EXPECT_EQ(kb.end, 0);
    EXPECT_TRUE(kb.empty());
    append("d");  // usable again
    EXPECT_EQ(kill_text(ed), "d");
}

TEST_F(KillBufferTest, InvalidDirectionsPanic) {
    EXPECT_DEATH(kinsert(ed, 'a', 3), "panic: broken kinsert call");
    append("k");
    f.set_text("abc");
    EXPECT_DEATH(ldelete(ed, 1, 3), "panic: broken ldelete call");
}

}  // namespace
}  // namespace qe::test
