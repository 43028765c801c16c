/*
 * Turns key codes into printable names and such names back into codes. Parsing has no table of its
 * own: key_codes_of runs key_name over the codes and compares the text, so a change of spelling
 * there changes what is accepted as well.
 */
#include "terminal/key_names.h"

#include <cstring>

namespace qe {

namespace {

// Indexed by key - KEY_FUNCTION.
const char* const kFunctionKeyNames[] = {
    "up", "down", "left", "right", "home", "end", "prior", "next", "delete", "insert", "unknown", "paste", "paste",
};
// A key added to the enum without a name stops the build; the order of the names is not checked.
static_assert(sizeof kFunctionKeyNames / sizeof *kFunctionKeyNames == KEY_FUNCTION_END - KEY_FUNCTION);

}  // namespace

char* key_name(char* buf, KeyCode key) {
    // A sign-extended byte gets its own name: -92 becomes 164, shown as "0244".
    if (key < 0) key &= 0xff;
    const char* fixed = nullptr;
    if (key >= KEY_FUNCTION && key < KEY_FUNCTION_END) fixed = kFunctionKeyNames[key - KEY_FUNCTION];
    switch (key) {
    case 0: fixed = "NUL"; break;
    case 9: fixed = "TAB"; break;
    case 10: fixed = "LFD"; break;
    case 13: fixed = "RET"; break;
    case 27: fixed = "ESC"; break;
    case 32: fixed = "SPC"; break;
    case 127: fixed = "DEL"; break;
    default: break;
    }
    // Fixed names win over the forms below, so 9 is "TAB" and the word "C-i" names no key.
    if (fixed) {
        std::strcpy(buf, fixed);
        return buf + std::strlen(fixed);
    }
    char* p = buf;
    if (key < 32) {
        // Flipping bit 6 gives the matching character: 1 becomes 'A', then "C-a"; 28 becomes
        // "C-\".
        int c = key ^ 0x40;
        if (c >= 'A' && c <= 'Z') c += 0x20;
        *p++ = 'C';
        *p++ = '-';
        *p++ = static_cast<char>(c);
    } else if (key < 127) {
        *p++ = static_cast<char>(key);
    } else {
        // Bytes from 128 up (and meta keys) in octal, nine bits.
        *p++ = '0';
        *p++ = static_cast<char>('0' + ((key >> 6) & 7));
        *p++ = static_cast<char>('0' + ((key >> 3) & 7));
        *p++ = static_cast<char>('0' + (key & 7));
    }
    *p = '\0';
    return p;
}

// Blank input gives true and no keys; on false, keys still holds those before the bad word.
bool key_codes_of(const std::string& names, std::vector<KeyCode>& keys) {
    keys.clear();
    std::size_t i = 0;
    while (i < names.size()) {
        if (names[i] == ' ' || names[i] == '\t') {
            ++i;
            continue;
        }
        std::size_t end = names.find_first_of(" \t", i);
        if (end == std::string::npos) end = names.size();
        std::string word = names.substr(i, end - i);
        i = end;
        // Every key has one name: the key is the one whose name this is.
        KeyCode found = -1;
        char name[KEY_NAME_SIZE * 2];
        // The lowest code wins, so "paste" gives KEY_PASTE, not KEY_PASTE_END.
        for (KeyCode k = 0; k < KEY_FUNCTION_END && found < 0; ++k) {
            if (k > 0x1ff && k < KEY_FUNCTION) k = KEY_FUNCTION;
            key_name(name, k);
            if (word == name) found = k;
        }
        if (found < 0) return false;
        keys.push_back(found);
    }
    return true;
}

void append_key_name(std::string& s, KeyCode key) {
    char name[KEY_NAME_SIZE];
    key_name(name, key);
    s += name;
}

}  // namespace qe
