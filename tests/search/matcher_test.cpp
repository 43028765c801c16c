// The literal matchers against a byte-by-byte reading of the search rules
// over the text stream, on random text with 2-byte characters and first
// bytes without their second: a match begins and ends between characters.
#include <gtest/gtest.h>

#include <random>

#include "commands/command_test_util.h"
#include "codecs/chars.h"
#include "search/search.h"

namespace qe::test {
namespace {

bool same_letter(unsigned t, unsigned p) {
    return t == p || (chars::is_upper(t) && t + 0x20 == p) || (chars::is_upper(p) && t == p + 0x20);
}

// The next character of the stream, or false at its end.
bool next_char(Line* header, Line*& lp, int& off, unsigned& c) {
    if (off == lp->used()) {
        if (lp->fwd == header) return false;
        lp = lp->fwd;
        off = 0;
        c = '\n';
        return true;
    }
    c = lp->text[off++];
    return true;
}

bool prev_char(Line* header, Line*& lp, int& off, unsigned& c) {
    if (off == 0) {
        if (lp->back == header) return false;
        lp = lp->back;
        off = lp->used();
        c = '\n';
        return true;
    }
    c = lp->text[--off];
    return true;
}

// A place between characters, the characters counted from the line start.
bool whole(Line* lp, int off) { return chars::on_boundary(lp->text, lp->used(), off); }

// Whether pat follows from (lp, off), and the place after it.
bool follows(Line* header, Line* lp, int off, const std::string& pat, TextPos* end) {
    unsigned t;
    for (char p : pat)
        if (!next_char(header, lp, off, t) || !same_letter(t, static_cast<unsigned char>(p))) return false;
    *end = {lp, off};
    return true;
}

// Every place from (lp, off) on in turn: the first where a match both
// begins and ends between characters.
bool slow_forward(Line* header, Line* lp, int off, const std::string& pat, TextPos* found) {
    if (lp == header) return false;
    for (unsigned c;;) {
        if (whole(lp, off) && follows(header, lp, off, pat, found) && whole(found->line, found->offset)) return true;
        if (!next_char(header, lp, off, c)) return false;
    }
}

// Every place from (lp, off) back in turn as the end of a match.
bool slow_backward(Line* header, Line* lp, int off, const std::string& pat, TextPos* found) {
    if (lp == header) {
        lp = header->back;
        if (lp == header) return false;
        off = lp->used();
    }
    for (unsigned c;;) {
        Line* l2 = lp;
        int o2 = off;
        bool back = true;
        for (std::size_t i = 0; i < pat.size() && back; ++i) back = prev_char(header, l2, o2, c);
        TextPos end{};
        if (back && whole(lp, off) && whole(l2, o2) && follows(header, l2, o2, pat, &end) && end.line == lp &&
            end.offset == off) {
            *found = {l2, o2};
            return true;
        }
        if (!prev_char(header, lp, off, c)) return false;
    }
}

std::string random_bytes(std::mt19937& rng, int n, bool newlines) {
    static const char alphabet[] = {'a', 'A', 'b', '\xB0', '\xA1', '\xA4', '\n'};
    std::string s;
    for (int i = 0; i < n; ++i) s += alphabet[rng() % (newlines ? 7 : 6)];
    return s;
}

// A first byte typed alone before a byte that was there makes a pair of
// them with the dot inside: the second byte is no match of its own, and a
// replace-all over it ends.
TEST(Matchers, AStartInsideAPairSkipsItsSecondByte) {
    EditorFixture f;
    f.set_text("\xED" "f\xF4" "o");
    Line* header = f.ed().cb()->header;
    TextPos got{};
    EXPECT_FALSE(find_forward(header, {header->fwd, 3}, "o", &got));
    f.set_text("\xED" "f\xF4" "o o");
    ASSERT_TRUE(find_forward(header, {header->fwd, 3}, "o", &got));
    EXPECT_EQ(got.offset, 6);
    f.ed().cw()->dot_line = header->fwd;
    f.ed().cw()->dot_offset = 3;
    f.type("\x1b%o\rx\r!");
    EXPECT_EQ(f.text(), "\xED" "f\xF4" "o x");
}

TEST(Matchers, AgreeWithTheByteByByteReading) {
    std::mt19937 rng(20261230);
    EditorFixture f;
    Line* header = f.ed().cb()->header;
    int found_count = 0;
    for (int round = 0; round < 300; ++round) {
        f.set_text(random_bytes(rng, 4 + static_cast<int>(rng() % 40), true));
        std::string pat = random_bytes(rng, 1 + static_cast<int>(rng() % 3), rng() % 4 == 0);
        for (Line* lp = header->fwd;; lp = lp->fwd) {
            for (int off = 0; off <= lp->used(); ++off) {
                if (!whole(lp, off)) continue;  // the dot is never inside a character
                TextPos want{}, got{};
                bool w = slow_forward(header, lp, off, pat, &want);
                ASSERT_EQ(find_forward(header, {lp, off}, pat.c_str(), &got), w) << round;
                if (w) {
                    EXPECT_EQ(got.line, want.line);
                    EXPECT_EQ(got.offset, want.offset);
                    ++found_count;
                }
                w = slow_backward(header, lp, off, pat, &want);
                ASSERT_EQ(find_backward(header, {lp, off}, pat.c_str(), &got), w) << round;
                if (w) {
                    EXPECT_EQ(got.line, want.line);
                    EXPECT_EQ(got.offset, want.offset);
                }
            }
            if (lp == header) break;
        }
    }
    EXPECT_GT(found_count, 1000);  // the random cases do reach matches
}

}  // namespace
}  // namespace qe::test
