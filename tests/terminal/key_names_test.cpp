/*
 * Checks that key_name writes the fixed spelling of a key code, ends it with a zero and returns a
 * pointer to that zero, which lets callers append further text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "terminal/key_names.h"

namespace qe::test {
namespace {

TEST(KeyNames, Table) {
    // A negative key is named as the byte it holds: -0x5c is 256 - 92 = 164, octal 244, the same
    // name as 0xa4.
    struct Case {
        KeyCode key;
        const char* name;
    } cases[] = {
        {0, "NUL"},     {1, "C-a"},     {8, "C-h"},      {9, "TAB"},     {10, "LFD"},
        {13, "RET"},    {26, "C-z"},    {27, "ESC"},     {28, "C-\\"},   {29, "C-]"},
        {30, "C-^"},    {31, "C-_"},    {32, "SPC"},     {33, "!"},      {'A', "A"},
        {'a', "a"},     {'~', "~"},     {127, "DEL"},    {0x80, "0200"}, {0xa4, "0244"},
        {0xff, "0377"}, {-1, "0377"},   {-0x5c, "0244"}, {0x100, "0400"}, {0x161, "0541"},
        {0x1ff, "0777"},
        {KEY_UP, "up"}, {KEY_DOWN, "down"}, {KEY_LEFT, "left"}, {KEY_RIGHT, "right"},
        {KEY_HOME, "home"}, {KEY_END, "end"}, {KEY_PRIOR, "prior"}, {KEY_NEXT, "next"},
        {KEY_DELETE, "delete"}, {KEY_INSERT, "insert"}, {KEY_UNKNOWN, "unknown"}, {KEY_PASTE, "paste"},
    };
    for (const Case& c : cases) {
        char buf[KEY_NAME_SIZE + 1];
        // Filled with 'x' so that a zero at the returned end can only have been written by
        // key_name.
        std::memset(buf, 'x', sizeof buf);
        char* end = key_name(buf, c.key);
        EXPECT_STREQ(buf, c.name) << c.key;
        EXPECT_EQ(end, buf + std::strlen(c.name)) << c.key;
        EXPECT_EQ(*end, '\0');
    }
}

TEST(KeyNames, NamesChainThroughTheReturnedEnd) {
    char buf[3 * KEY_NAME_SIZE];
    char* p = key_name(buf, 24);
    *p++ = ' ';
    p = key_name(p, '4');
    *p++ = ' ';
    key_name(p, 0xa4);
    EXPECT_STREQ(buf, "C-x 4 0244");
}

}  // namespace
}  // namespace qe::test
