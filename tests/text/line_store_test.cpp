// Blocks of lines: the lines of a file read, freed, grown and joined as any
// other line, and the blocks given back once their lines are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/file_fixture.h"
#include "text/line.h"
#include "text/line_store.h"

namespace qe::test {
namespace {

long live_lines(const LineStore& s) {
    long n = 0;
    for (const auto& [base, b] : s.blocks) n += b.live;
    return n;
}

TEST(LineStore, LinesHaveTheExactAllocationsCapacityAndFollowEachOther) {
    EditorFixture f;
    LineStore& s = f.ed().line_store;
    Line* previous = nullptr;
    for (int n : {0, 1, 4, 5, 12, 13, 100, 1001, LINE_SHORT_MAX, LINE_SHORT_MAX, LINE_SHORT_MAX + 1}) {
        Line* lp = line_store_alloc(s, n);
        Line* heap = line_alloc_exact(f.ed(), n);
        ASSERT_TRUE(lp && heap);
        EXPECT_EQ(lp->capacity(), heap->capacity()) << n;
        EXPECT_EQ(lp->used(), n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lp) % alignof(Line), 0u);
        if (previous) {
            // Carved in order; a line too big for the block's rest starts a new one.
            auto gap = reinterpret_cast<unsigned char*>(lp) - reinterpret_cast<unsigned char*>(previous);
            if (s.blocks.size() == 1) {
                EXPECT_EQ(gap, static_cast<long>(LINE_HEADER) + previous->capacity());
            }
        }
        std::memset(lp->text, 'x', static_cast<std::size_t>(n));
        line_release(f.ed(), heap);
        previous = lp;
    }
    EXPECT_EQ(s.blocks.size(), 2u);  // the second 32 KiB did not fit after the others
    EXPECT_EQ(live_lines(s), 11);
    EXPECT_FALSE(line_store_release(s, nullptr));
}

TEST(LineStore, ABlockGoesWhenItsLastLineIsFreedUnlessItIsStillFilled) {
    EditorFixture f;
    LineStore& s = f.ed().line_store;
    // Two of the longest lines do not fit in the first block, two do in the next.
    Line* first = line_store_alloc(s, LINE_SHORT_MAX);
    Line* second = line_store_alloc(s, LINE_SHORT_MAX);
    Line* third = line_store_alloc(s, LINE_SHORT_MAX);
    ASSERT_EQ(s.blocks.size(), 2u);
    line_release(f.ed(), second);
    EXPECT_EQ(s.blocks.size(), 2u);
    line_release(f.ed(), first);
    EXPECT_EQ(s.blocks.size(), 1u);
    line_release(f.ed(), third);
    EXPECT_EQ(s.blocks.size(), 1u);  // still the block new lines come from
    EXPECT_EQ(live_lines(s), 0);
}

class LineStoreFile : public FileTest {
protected:
    // Lines "line N" padded to 100 bytes: 3000 of them need several blocks.
    std::string numbered(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            std::string line = "line " + std::to_string(i);
            line.resize(100, '.');
            text += line + "\n";
        }
        return text;
    }
};

TEST_F(LineStoreFile, LinesOfARead_EditedFreedAndGrown) {
    const int count = 3000;
    std::string text = numbered(count);
    find(d.write("many.txt", text));
    LineStore& s = ed.line_store;
    ASSERT_GE(s.blocks.size(), 3u);
    // The file's lines and the empty one after its last newline, but for the
    // first: the read joins it to the line the dot stood on, a new record.
    const long read = live_lines(s);
    EXPECT_EQ(read, count);

    // Grow the first line past its room, join the next two, kill one whole
    // line, and type into the last.
    f.type(std::string(40, 'a') + "\x05\x04" + "\x0e\x01\x0b\x0b" + "\x1b>\x10" + "z");
    std::string want = text;
    want.insert(0, std::string(40, 'a'));
    want.erase(want.find('\n'), 1);  // the join
    std::size_t third = want.find("line 2.");
    want.erase(third, want.find('\n', third) + 1 - third);  // the killed line
    want.insert(want.rfind("line 2999."), "z");
    std::string got = f.text();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "first difference at byte " << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    // Given back: the one joined, the one killed and the last, which grew.
    EXPECT_EQ(live_lines(s), read - 3);

    // Everything read goes with the buffer's text.
    f.type(std::string("\x1b<\x00\x1b>", 5) + "\x17");
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(live_lines(s), 0);
    EXPECT_LE(s.blocks.size(), 1u);

    // A second read still gets its lines from the store.
    find(d.write("again.txt", numbered(10)));
    EXPECT_EQ(live_lines(s), 10);
}

}  // namespace
}  // namespace qe::test
