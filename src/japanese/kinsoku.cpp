/*
 * Keeps two sorted lists of character codes in the editor's state, answers whether a character is
 * on one of them, and lets the user list, add and delete entries. The add and delete commands wrap
 * their list in a ListRef, read characters from the echo line and pass each code to the insert or
 * remove routine. Those routines only report 0 or 1, and the command applies that to the count.
 * Lookups depend on the ascending order that both routines preserve.
 */
#include "japanese/kinsoku.h"

#include <algorithm>
#include <cstring>

#include "codecs/chars.h"
#include "core/editor.h"
#include "core/reply.h"
#include "core/window_layout.h"
#include "display/echo.h"
#include "text/buffer.h"

namespace qe {

namespace {

// Must stay in ascending order without duplicates, since lookup takes the first and last entries
// as bounds and insertion looks for its place by order. Codes such as 0xA1EB are in both tables
// and so may neither begin nor end a line.
constexpr uint16_t kInitialBol[] = {
    0x21,   0x27,   0x29,   0x2C,   0x2D,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,   0x5F,   0x7D,
    0x7E,   0xA1A2, 0xA1A3, 0xA1A4, 0xA1A5, 0xA1A6, 0xA1A7, 0xA1A8, 0xA1A9, 0xA1AA, 0xA1AB, 0xA1AC,
    0xA1AD, 0xA1AE, 0xA1AF, 0xA1B0, 0xA1B1, 0xA1B2, 0xA1B3, 0xA1B4, 0xA1B5, 0xA1B6, 0xA1B7, 0xA1B8,
    0xA1B9, 0xA1BA, 0xA1BB, 0xA1BC, 0xA1BD, 0xA1BE, 0xA1BF, 0xA1C0, 0xA1C1, 0xA1C2, 0xA1C3, 0xA1C4,
    0xA1C5, 0xA1C7, 0xA1C9, 0xA1CB, 0xA1CD, 0xA1CF, 0xA1D1, 0xA1D3, 0xA1D5, 0xA1D7, 0xA1D9, 0xA1DB,
    0xA1EB, 0xA1EC, 0xA1ED, 0xA1EE, 0xA4A1, 0xA4A3, 0xA4A5, 0xA4A7, 0xA4A9, 0xA4C3, 0xA4E3, 0xA4E5,
    0xA4E7, 0xA4EE, 0xA5A1, 0xA5A3, 0xA5A5, 0xA5A7, 0xA5A9, 0xA5C3, 0xA5E3, 0xA5E5, 0xA5E7, 0xA5EE,
    0xA5F5, 0xA5F6,
};

constexpr uint16_t kInitialEol[] = {
    0x28,   0x5B,   0x7B,   0xA1C6, 0xA1C8, 0xA1CA, 0xA1CC, 0xA1CE, 0xA1D0, 0xA1D2,
    0xA1D4, 0xA1D6, 0xA1D8, 0xA1DA, 0xA1EB, 0xA1EC, 0xA1ED, 0xA1EE, 0xA1F7, 0xA1F8,
};

// Bytes A1 A2 make the code 0xA1A2. The count test has to come first, because an empty list has no
// last entry to compare with. The bounds spare most searches: with the initial lists, 0xB0A1 lies
// above both last entries and is rejected at once.
bool listed(const uint16_t* list, int count, int b1, int b2) {
    unsigned code = static_cast<unsigned>((b1 & 0xff) << 8 | (b2 & 0xff));
    if (count == 0 || code < list[0] || code > list[count - 1]) return false;
    return std::find(list, list + count, code) != list + count;
}

// One of the two lists with its room and its names in messages.
struct ListRef {
    uint16_t* codes;
    // A reference, so that a changed count reaches the editor's state although ListRef itself is
    // passed by value.
    int& count;
    int max;
    const char* name;
};

ListRef bol_list(Editor& ed) {
    return {ed.kinsoku.bol, ed.kinsoku.bol_count, KINSOKU_BOL_MAX, "kinsoku-bol-chars"};
}
ListRef eol_list(Editor& ed) {
    return {ed.kinsoku.eol, ed.kinsoku.eol_count, KINSOKU_EOL_MAX, "kinsoku-eol-chars"};
}

// Reads the characters to add or delete and calls edit(code) for each, in
// order; edit returns FALSE to stop.
template <typename Edit>
int for_each_reply_char(Editor& ed, Edit edit) {
    char reply[80];
    int s = echo_read(ed, "Kinsoku Chars : ", reply, sizeof reply);
    if (s != TRUE) return s;
    const auto* p = reinterpret_cast<const unsigned char*>(reply);
    while (*p) {
        unsigned code = *p++;
        if (chars::is_kanji(code)) {
            if (!*p) break;  // a first byte without its second names no character
            code = code << 8 | *p++;
        }
        // Characters handled before a stop keep their effect; nothing is rolled back.
        if (edit(code) != TRUE) return FALSE;
    }
    return TRUE;
}

int add_chars(Editor& ed, ListRef list) {
    return for_each_reply_char(ed, [&](unsigned code) {
        // Insertion needs a free slot, so room is checked before the code is looked up. A full
        // list therefore refuses even a character it already holds.
        if (list.count >= list.max) {
            echo_print(ed, "Too many %s!", list.name);
            return FALSE;
        }
        list.count += kinsoku_list_insert(list.codes, code, list.count);
        return TRUE;
    });
}

int delete_chars(Editor& ed, ListRef list) {
    return for_each_reply_char(ed, [&](unsigned code) {
        // Checked for each character, so a reply that goes on after the last entry is deleted ends
        // with this message. A character that is merely absent is passed over silently.
        if (list.count == 0) {
            echo_print(ed, "No %s!", list.name);
            return FALSE;
        }
        list.count -= kinsoku_list_remove(list.codes, code, list.count);
        return TRUE;
    });
}

// Adds the lines of one list: its name, then its characters packed into
// lines that each begin with a TAB, a new line begun before an entry once
// the line holds 64 bytes.
bool append_list(Editor& ed, Buffer* bp, const char* name, const uint16_t* codes, int count) {
    if (buffer_append_line(ed, bp, name) != TRUE) return false;
    char line[72] = "\t";  // 64 bytes and one more entry, at most 2 bytes
    int n = 1;
    for (int i = 0; i < count; ++i) {
        // n includes the TAB, so a line of 2-byte characters is flushed at n = 65, after 32 of
        // them. Restarting at 1 keeps the TAB in place.
        if (n >= 64) {
            line[n] = '\0';
            if (buffer_append_line(ed, bp, line) != TRUE) return false;
            n = 1;
        }
        int high = codes[i] >> 8;
        int low = codes[i] & 0xff;
        if (high) line[n++] = static_cast<char>(high);
        // A control character is shown in caret form: 0x09 becomes ^ and 0x49, that is ^I.
        if (chars::is_control(low)) {
            line[n++] = '^';
            low ^= 0x40;
        }
        line[n++] = static_cast<char>(low);
    }
    line[n] = '\0';
    return buffer_append_line(ed, bp, line) == TRUE;
}

}  // namespace

KinsokuState::KinsokuState() {
    bol_count = static_cast<int>(std::size(kInitialBol));
    std::copy(std::begin(kInitialBol), std::end(kInitialBol), bol);
    eol_count = static_cast<int>(std::size(kInitialEol));
    std::copy(std::begin(kInitialEol), std::end(kInitialEol), eol);
}

bool kinsoku_is_bol_char(const KinsokuState& k, int b1, int b2) { return listed(k.bol, k.bol_count, b1, b2); }
bool kinsoku_is_eol_char(const KinsokuState& k, int b1, int b2) { return listed(k.eol, k.eol_count, b1, b2); }

// Inserting 0x27 into {0x21, 0x29} stops at i = 1, moves 0x29 up one slot and stores the code
// between them. A code above all others lands at the end, where the move covers zero entries.
int kinsoku_list_insert(uint16_t* list, unsigned code, int count) {
    int i = 0;
    while (i < count && list[i] < code) ++i;
    if (i < count && list[i] == code) return 0;
    std::memmove(list + i + 1, list + i, static_cast<std::size_t>(count - i) * sizeof *list);
    list[i] = static_cast<uint16_t>(code);
    return 1;
}

int kinsoku_list_remove(uint16_t* list, unsigned code, int count) {
    uint16_t* end = list + count;
    uint16_t* p = std::find(list, end, code);
    if (p == end) return 0;
    std::memmove(p, p + 1, static_cast<std::size_t>(end - p - 1) * sizeof *list);
    return 1;
}

int list_kinsoku_chars(Editor& ed, int, int) {
    Buffer* bp = listing_buffer(ed, "*Kinsoku Chars*");
    if (!bp) return FALSE;
    const KinsokuState& k = ed.kinsoku;
    // The first failed append ends the chain, and the listing is then not shown.
    bool ok = append_list(ed, bp, "kinsoku-bol-chars:", k.bol, k.bol_count) &&
              buffer_append_line(ed, bp, "") == TRUE &&
              append_list(ed, bp, "kinsoku-eol-chars:", k.eol, k.eol_count);
    if (!ok) return FALSE;
    return show_listing(ed, bp);
}

int add_kinsoku_bol_chars(Editor& ed, int, int) { return add_chars(ed, bol_list(ed)); }
int delete_kinsoku_bol_chars(Editor& ed, int, int) { return delete_chars(ed, bol_list(ed)); }
int add_kinsoku_eol_chars(Editor& ed, int, int) { return add_chars(ed, eol_list(ed)); }
int delete_kinsoku_eol_chars(Editor& ed, int, int) { return delete_chars(ed, eol_list(ed)); }

}  // namespace qe
