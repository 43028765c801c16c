#include "codecs/file_name_code.h"

#include "codecs/chars.h"
#include "codecs/kanji_state.h"
#include "codecs/unicode.h"

namespace qe {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether s[i] begins \xHH.
bool escape_at(std::string_view s, std::size_t i) {
    return i + 3 < s.size() && s[i] == '\\' && s[i + 1] == 'x' && hex_value(s[i + 2]) >= 0 &&
           hex_value(s[i + 3]) >= 0;
}

void put_escape(std::string& out, unsigned char b) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[b >> 4];
    out += digits[b & 15];
}

// The EUC pair of the character at s[i] in the file system's code, when it
// has one that leads back to the same bytes; *len gets the bytes it took.
// The user-defined rows of EUC and Shift-JIS are left out: the editor gives
// their pairs to other characters for a session.
bool pair_of(int code, std::string_view s, std::size_t i, int* e1, int* e2, std::size_t* len) {
    auto at = [&](std::size_t j) { return static_cast<unsigned char>(s[j]); };
    std::size_t n = s.size();
    int c = at(i);
    if (code == KANJI_EUC) {
        *len = 2;
        if (i + 1 >= n || !chars::is_kanji(c) || c >= PRIVATE_FIRST_BYTE || !chars::is_kanji(at(i + 1))) return false;
        *e1 = c;
        *e2 = at(i + 1);
        return true;
    }
    if (code == KANJI_SJIS) {
        *len = 2;
        if (i + 1 >= n || !sjis_lead(c)) return false;
        int d = at(i + 1);
        sjis_to_euc_pair(c, d, e1, e2);
        int b1 = 0, b2 = 0;
        euc_to_sjis(*e1, *e2, &b1, &b2);
        return chars::is_kanji(*e1) && *e1 < PRIVATE_FIRST_BYTE && chars::is_kanji(*e2) && b1 == c && b2 == d;
    }
    uint32_t cp = 0;
    int l = utf8_char(reinterpret_cast<const unsigned char*>(s.data()) + i, static_cast<int>(n - i), &cp);
    *len = l > 0 ? static_cast<std::size_t>(l) : 1;
    return l >= 2 && unicode_jis(cp, e1, e2) && jis_unicode(*e1, *e2) == cp;
}

}  // namespace

std::string name_shown(const KanjiState& k, std::string_view s) {
    int code = k.name_code;
    if (code != KANJI_EUC && code != KANJI_SJIS && code != KANJI_UTF8) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (escape_at(s, i)) put_escape(out, c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        int e1 = 0, e2 = 0;
        std::size_t len = 1;
        if (pair_of(code, s, i, &e1, &e2, &len)) {
            out += static_cast<char>(e1);
            out += static_cast<char>(e2);
        } else {
            // Every byte of what cannot be held, so that none is lost.
            if (len > s.size() - i) len = s.size() - i;
            if (code != KANJI_UTF8) len = 1;  // the second byte may begin something
            for (std::size_t j = 0; j < len; ++j) put_escape(out, static_cast<unsigned char>(s[i + j]));
        }
        i += len;
    }
    return out;
}

bool name_for_system(const KanjiState& k, std::string_view s, std::string& out) {
    int code = k.name_code;
    if (code != KANJI_EUC && code != KANJI_SJIS && code != KANJI_UTF8) {
        out.assign(s);
        return true;
    }
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (escape_at(s, i)) {
            out += static_cast<char>(hex_value(s[i + 2]) * 16 + hex_value(s[i + 3]));
            i += 4;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Only whole characters: a lone first byte or a byte of 0x80..0xA0
        // has no form in any code.
        if (!chars::is_kanji(c) || i + 1 >= s.size()) return false;
        int e1 = c;
        int e2 = static_cast<unsigned char>(s[i + 1]);
        // Nor is a pair of those rows typed in EUC or Shift-JIS: it may stand
        // for a character given it for this session only.
        if (code != KANJI_UTF8 && e1 >= PRIVATE_FIRST_BYTE) return false;
        if (code == KANJI_EUC) {
            out += static_cast<char>(e1);
            out += static_cast<char>(e2);
        } else if (code == KANJI_SJIS) {
            int s1 = 0, s2 = 0;
            euc_to_sjis(e1, e2, &s1, &s2);
            std::string pair{static_cast<char>(s1), static_cast<char>(s2)};
            int b1 = 0, b2 = 0;
            std::size_t len = 0;
            if (!pair_of(KANJI_SJIS, pair, 0, &b1, &b2, &len) || b1 != e1 || b2 != e2) return false;
            out += pair;
        } else {
            uint32_t cp = pair_unicode(&k.private_chars, e1, e2);
            if (!cp) return false;
            unsigned char bytes[4];
            int len = utf8_encode(cp, bytes);
            out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(len));
        }
        i += 2;
    }
    return true;
}

}  // namespace qe
