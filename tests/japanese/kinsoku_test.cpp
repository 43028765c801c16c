// The kinsoku lists: their first contents, the list edits, the listing and
// the add and delete commands.
#include <gtest/gtest.h>

#include "commands/command_test_util.h"
#include "japanese/fill_test_util.h"
#include "japanese/kinsoku.h"

namespace qe::test {
namespace {

// Takes one character in EUC bytes. Two bytes go in as first and second byte; a single byte goes
// in as the second with a first of 0. The & 0xff matters because char may be signed, so 0xA4 would
// otherwise arrive as a negative int.
bool bol(const Editor& ed, const std::string& ch) {
    return ch.size() == 2 ? kinsoku_is_bol_char(ed.kinsoku, ch[0] & 0xff, ch[1] & 0xff)
                          : kinsoku_is_bol_char(ed.kinsoku, 0, ch[0] & 0xff);
}
bool eol(const Editor& ed, const std::string& ch) {
    return ch.size() == 2 ? kinsoku_is_eol_char(ed.kinsoku, ch[0] & 0xff, ch[1] & 0xff)
                          : kinsoku_is_eol_char(ed.kinsoku, 0, ch[0] & 0xff);
}

TEST(Kinsoku, FirstListsAreSortedAndTellTheirCharacters) {
    Editor ed;
    const KinsokuState& k = ed.kinsoku;
    // 86 is 38 + 32 + 16, the characters on the three lines that the listing test below expects
    // for this list.
    ASSERT_EQ(k.bol_count, 86);
    ASSERT_EQ(k.eol_count, 20);
    // Strictly less, so a duplicate fails as well as a wrong order.
    for (int i = 1; i < k.bol_count; ++i) EXPECT_LT(k.bol[i - 1], k.bol[i]);
    for (int i = 1; i < k.eol_count; ++i) EXPECT_LT(k.eol[i - 1], k.eol[i]);

    for (const char* c : {"!", ")", ",", "~", "、", "。", "ー", "っ", "ャ", "ヶ", "」", "』"})
        EXPECT_TRUE(bol(ed, euc(c))) << c;
    for (const char* c : {"(", "[", "{", "「", "『", "（", "＠", "§"}) EXPECT_TRUE(eol(ed, euc(c))) << c;
    // The two lists may overlap: these four are on both.
    for (const char* c : {"°", "′", "″", "℃"}) {
        EXPECT_TRUE(bol(ed, euc(c))) << c;
        EXPECT_TRUE(eol(ed, euc(c))) << c;
    }
    for (const char* c : {"a", " ", "(", "あ", "漢", "「", "つ"}) EXPECT_FALSE(bol(ed, euc(c))) << c;
    for (const char* c : {"a", ")", "」", "あ", "、"}) EXPECT_FALSE(eol(ed, euc(c))) << c;
    // A 1-byte code is never a 2-byte one: the full-width comma is its own entry.
    EXPECT_FALSE(kinsoku_is_bol_char(k, 0xA1, ','));
    // 0xA4 is the first byte of listed kana such as っ (0xA4C3), but alone it matches nothing.
    EXPECT_FALSE(kinsoku_is_bol_char(k, 0, 0xA4));
}

// Both edits return how many entries they added or removed, 0 or 1, and leave the count to the
// caller, who must apply it before the next call. The array has 8 slots and at most 6 are used.
TEST(Kinsoku, ListInsertAndRemoveKeepTheOrder) {
    uint16_t list[8] = {0x30, 0x40, 0xA1A2};
    int n = 3;
    n += kinsoku_list_insert(list, 0x20, n);    // front
    n += kinsoku_list_insert(list, 0x41, n);    // middle
    n += kinsoku_list_insert(list, 0xB0A1, n);  // end
    // A code already in the list adds nothing, so n stays 6.
    EXPECT_EQ(kinsoku_list_insert(list, 0x40, n), 0);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(std::vector<uint16_t>(list, list + n), (std::vector<uint16_t>{0x20, 0x30, 0x40, 0x41, 0xA1A2, 0xB0A1}));
    n -= kinsoku_list_remove(list, 0x20, n);
    n -= kinsoku_list_remove(list, 0xB0A1, n);
    EXPECT_EQ(kinsoku_list_remove(list, 0x99, n), 0);
    EXPECT_EQ(std::vector<uint16_t>(list, list + n), (std::vector<uint16_t>{0x30, 0x40, 0x41, 0xA1A2}));
}

TEST(Kinsoku, ListingPacksEachListIntoLines) {
    EditorFixture f;
    f.type("\x1bxlist-kinsoku-chars\r");
    Buffer* bp = buffer_find(f.ed(), "*Kinsoku Chars*", false);
    ASSERT_NE(bp, nullptr);
    std::vector<std::string> lines = buffer_lines(bp);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "kinsoku-bol-chars:");
    // A tab, 13 one-byte and 25 two-byte characters: 64 bytes in all.
    EXPECT_EQ(lines[1], "\t!'),-.:;?]_}~" + euc("、。，．・：；？！゛゜´｀¨＾￣＿ヽヾゝゞ〃仝々〆"));
    EXPECT_EQ(lines[2].size(), 65u);  // 32 two-byte characters
    EXPECT_EQ(lines[3].size(), 33u);
    EXPECT_EQ(lines[3].substr(lines[3].size() - 4), euc("ヵヶ"));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "kinsoku-eol-chars:");
    EXPECT_EQ(lines[6], "\t([{" + euc("‘“（〔［｛〈《「『【°′″℃＠§"));
    EXPECT_FALSE(bp->changed());
    bool shown = false;
    for (Window* wp = f.ed().windows; wp; wp = wp->next) shown = shown || wp->buffer == bp;
    EXPECT_TRUE(shown);
}

// The lists are set directly here. An empty list still gets its heading and a line with just the
// tab, and entries beyond the count are not listed.
TEST(Kinsoku, ListingShowsControlCharactersAndEmptyLists) {
    EditorFixture f;
    f.ed().kinsoku.bol_count = 0;
    f.ed().kinsoku.eol[0] = 0x01;
    f.ed().kinsoku.eol[1] = 0x7F;
    f.ed().kinsoku.eol_count = 2;
    f.type("\x1bxlist-kinsoku-chars\r");
    std::vector<std::string> lines = buffer_lines(buffer_find(f.ed(), "*Kinsoku Chars*", false));
    EXPECT_EQ(lines, (std::vector<std::string>{"kinsoku-bol-chars:", "\t", "", "kinsoku-eol-chars:", "\t^A^?"}));
}

TEST(Kinsoku, AddAndDeleteByPrompt) {
    EditorFixture f;
    EXPECT_EQ(f.prompt_after("\x1bx" "add-kinsoku-bol-chars\r"), "Kinsoku Chars :");
    int bells = f.bells();  // from the C-g that ended the prompt
    f.type("\x1bx" "add-kinsoku-bol-chars\r" + euc("あa、") + "\r");  // 、 is there already
    // 86 + 2: あ and a are new, and the repeated 、 is passed over without stopping the command.
    EXPECT_EQ(f.ed().kinsoku.bol_count, 88);
    EXPECT_TRUE(bol(f.ed(), euc("あ")));
    EXPECT_TRUE(bol(f.ed(), "a"));
    f.type("\x1bx" "delete-kinsoku-eol-chars\r" + euc("「x(") + "\r");  // x is not listed
    EXPECT_EQ(f.ed().kinsoku.eol_count, 18);
    EXPECT_FALSE(eol(f.ed(), euc("「")));
    EXPECT_FALSE(eol(f.ed(), "("));
    // Neither the repeated 、 nor the unlisted x rings the bell.
    EXPECT_EQ(f.bells(), bells);
}

TEST(Kinsoku, AFullListRefusesEvenAListedCharacter) {
    EditorFixture f;
    KinsokuState& k = f.ed().kinsoku;
    k.eol_count = KINSOKU_EOL_MAX - 1;
    // Ascending codes keep the list sorted, with one slot left free.
    for (int i = 0; i < k.eol_count; ++i) k.eol[i] = static_cast<uint16_t>(0xB0A1 + i);
    f.type("\x1bx" "add-kinsoku-eol-chars\rab\r");
    EXPECT_EQ(f.echo_line(), "Too many kinsoku-eol-chars!");
    EXPECT_EQ(f.bells(), 1);
    EXPECT_EQ(k.eol_count, KINSOKU_EOL_MAX);  // a went in before the list was full
    EXPECT_FALSE(kinsoku_is_eol_char(k, 0, 'b'));
    // a is listed by now, yet the answer is the same: a full list is refused before duplicates are
    // considered.
    f.type("\x1bx" "add-kinsoku-eol-chars\ra\r");
    EXPECT_EQ(f.echo_line(), "Too many kinsoku-eol-chars!");
}

TEST(Kinsoku, AnEmptyListRefusesToDeleteAndMatchesNothing) {
    EditorFixture f;
    KinsokuState& k = f.ed().kinsoku;
    // The reply holds 79 bytes: delete them in parts, from the last entry.
    while (k.bol_count > 0) {
        std::string some;
        // At most 30 entries make at most 60 bytes, within the reply's limit. From 86 entries the
        // rounds leave 56, 26 and 0; i >= 0 ends the last, shorter one.
        for (int i = k.bol_count - 1; i >= 0 && i >= k.bol_count - 30; --i) {
            // An entry above 0xff holds the first byte in its high half; a one-byte entry is typed
            // as a single byte.
            if (k.bol[i] > 0xff) some += static_cast<char>(k.bol[i] >> 8);
            some += static_cast<char>(k.bol[i] & 0xff);
        }
        int before = k.bol_count;
        f.type("\x1bx" "delete-kinsoku-bol-chars\r" + some + "\r");
        // Stops the test if a round deletes nothing, since the loop would otherwise never end.
        ASSERT_LT(k.bol_count, before);
    }
    EXPECT_EQ(k.bol_count, 0);
    EXPECT_EQ(f.bells(), 0);
    for (int b2 = 1; b2 < 256; ++b2) {
        EXPECT_FALSE(kinsoku_is_bol_char(k, 0, b2));
        EXPECT_FALSE(kinsoku_is_bol_char(k, 0xA1, b2));
    }
    f.type("\x1bx" "delete-kinsoku-bol-chars\rz\r");
    EXPECT_EQ(f.echo_line(), "No kinsoku-bol-chars!");
    EXPECT_EQ(f.bells(), 1);
}

TEST(Kinsoku, FillingFollowsTheEditedList) {
    EditorFixture f;
    set_fill(f.ed(), 10);
    f.type("\x1bx" "delete-kinsoku-bol-chars\r" + euc("、") + "\r");
    // The five kana before 、 take exactly the 10 columns, so 、 falls at the start of the next
    // line, which is allowed only because it was just taken off the list.
    f.set_text(euc("あいうえお、かき\n"));
    f.type("\x1bq");
    EXPECT_EQ(utf8_lines(f.ed().cb()), (std::vector<std::string>{"あいうえお", "、かき", ""}));
}

}  // namespace
}  // namespace qe::test
