// The whole-line converters against byte-by-byte ones over random lines:
// the Shift-JIS reader against one built from the pair arithmetic (the same
// bytes out, and the same answer to whether the writer would give the line
// back), the JIS reader against a plain decoder (its answer checked by
// writing the line back), and the file writer's whole lines against its
// step per byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

#include "codecs/chars.h"
#include "core/editor.h"
#include "codecs/kanji_lines.h"
#include "japanese/kanji.h"
#include "codecs/private_chars.h"
#include "codecs/unicode.h"
#include "support/editor_fixture.h"
#include "support/memory_stream.h"

namespace qe::test {
namespace {

using Bytes = std::string;

unsigned char* u(Bytes& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// One byte at a time: a lead byte takes the next, and the pair comes back
// when the writer's arithmetic gives its bytes again.
bool sjis_by_byte(unsigned char* text, int n) {
    bool same = true;
    for (int i = 0; i + 1 < n; ++i) {
        int c = text[i];
        if (!sjis_lead(c)) {
            same &= !chars::is_kanji(c);
            continue;
        }
        int d = text[i + 1];
        int e1, e2, s1, s2;
        sjis_to_euc_pair(c, d, &e1, &e2);
        euc_to_sjis(e1, e2, &s1, &s2);
        same &= chars::is_kanji(e1) && s1 == c && s2 == d;
        text[i] = static_cast<unsigned char>(e1);
        text[++i] = static_cast<unsigned char>(e2);
    }
    return same;
}

// Random lines of every length up to 80 over bytes drawn from a mix: ASCII
// runs long enough for the eight-byte skip, lead and second bytes, and
// any byte at all, so that both flagged and clean lines occur.
Bytes random_line(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(0, 80), kind(0, 9), any(0, 255);
    int n = length(rng);
    Bytes s;
    while (static_cast<int>(s.size()) < n) {
        int k = kind(rng);
        if (k < 3) {
            s += Bytes(static_cast<std::size_t>(1 + any(rng) % 12), static_cast<char>('a' + any(rng) % 26));
        } else if (k < 8) {
            int e1 = 0xa1 + any(rng) % 0x54, e2 = 0xa1 + any(rng) % 0x5e, s1, s2;
            euc_to_sjis(e1, e2, &s1, &s2);
            s += static_cast<char>(s1);
            s += static_cast<char>(s2);
        } else {
            s += static_cast<char>(any(rng));
        }
    }
    s.resize(static_cast<std::size_t>(n));
    return s;
}

TEST(KanjiFastPaths, ShiftJisReadAsByByte) {
    std::mt19937 rng(17);
    int flagged = 0, clean = 0;
    for (int t = 0; t < 200000; ++t) {
        // Now and then lines of several blocks of 64 bytes, for the steps
        // of 32 and 16 bytes and the pairs across blocks.
        Bytes line = random_line(rng);
        if (t % 4 == 0) line += random_line(rng) + random_line(rng);
        Bytes expect = line, fast = line, quiet = line, portable = line;
        int n = static_cast<int>(line.size());
        bool same = sjis_by_byte(u(expect), n);
        bool back = true, portable_back = true;
        sjis_to_euc(u(fast), n, &back);
        sjis_to_euc(u(quiet), n);
        sjis_to_euc_on(LinePath::Portable, u(portable), n, &portable_back);
        if (fast != expect || quiet != expect || portable != expect || back != same || portable_back != same) {
            ADD_FAILURE() << testing::PrintToString(line) << " comes back " << same;
            break;
        }
        (same ? clean : flagged)++;
    }
    EXPECT_GT(flagged, 1000);
    EXPECT_GT(clean, 1000);
}

// JIS read byte by byte: an escape of either kind switches, a pair in a
// kanji run gets bit 7 on both bytes, every other byte stays.
int jis_by_byte(unsigned char* text, int n) {
    int r = 0, w = 0;
    bool kanji = false;
    while (r < n) {
        int c = text[r];
        if (c == 0x1b && r + 2 < n && ((text[r + 1] == '$' && jis_kanji_final(text[r + 2])) ||
                                       (text[r + 1] == '(' && jis_ascii_final(text[r + 2])))) {
            kanji = text[r + 1] == '$';
            r += 3;
        } else if (kanji && c != 0x1b && r + 1 < n) {
            text[w++] = static_cast<unsigned char>(c | 0x80);
            text[w++] = static_cast<unsigned char>(text[r + 1] | 0x80);
            r += 2;
        } else {
            text[w++] = static_cast<unsigned char>(c);
            ++r;
        }
    }
    return w;
}

// Random JIS lines: long kanji runs among ASCII, with now and then a byte
// that breaks a run (an ESC, a control byte, an 8-bit byte, 0x7F).
Bytes random_jis_line(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 19), any(0, 255), pairs(0, 20);
    Bytes s;
    bool kanji = false;
    for (int parts = 1 + any(rng) % 6; parts > 0; --parts) {
        int k = kind(rng);
        if (k < 8) {
            if (kanji) s += "\x1b(B";
            kanji = false;
            s += Bytes(static_cast<std::size_t>(1 + any(rng) % 10), static_cast<char>('a' + any(rng) % 26));
        } else if (k < 18) {
            if (!kanji) s += "\x1b$B";
            kanji = true;
            for (int p = pairs(rng); p > 0; --p) {
                s += static_cast<char>(0x21 + any(rng) % 0x5e);
                s += static_cast<char>(0x21 + any(rng) % 0x5e);
            }
        } else {
            const char odd[] = {0x1b, 0x0a, 0x7f, static_cast<char>(0xa4), '$', 0x21};
            s += odd[any(rng) % 6];
        }
    }
    if (kanji && any(rng) % 4) s += "\x1b(B";
    return s;
}

TEST(KanjiFastPaths, JisReadAsByByteAndCheckedByWritingBack) {
    EditorFixture f;
    f.ed().kanji.to_kanji_fileio = 'B';
    f.ed().kanji.to_ascii_fileio = 'B';
    std::mt19937 rng(5);
    int flagged = 0, clean = 0;
    for (int t = 0; t < 50000; ++t) {
        Bytes line = random_jis_line(rng);
        Bytes expect = line, fast = line, quiet = line;
        int n = static_cast<int>(line.size());
        int m = jis_by_byte(u(expect), n);
        bool back = true;
        int k = jis_to_euc(u(fast), n, &back);
        int q = jis_to_euc(u(quiet), n);
        MemoryStream out;
        kanji_file_begin(f.ed());
        kanji_file_write_line(f.ed(), u(fast), k, out.get(), KANJI_JIS);
        kanji_file_end_line(f.ed(), out.get(), KANJI_JIS);
        bool same = out.written() == line;
        if (k != m || q != m || fast.substr(0, static_cast<std::size_t>(k)) != expect.substr(0, static_cast<std::size_t>(m)) ||
            quiet.substr(0, static_cast<std::size_t>(q)) != expect.substr(0, static_cast<std::size_t>(m)) || back != same) {
            ADD_FAILURE() << testing::PrintToString(line) << " comes back " << same;
            break;
        }
        (same ? clean : flagged)++;
    }
    EXPECT_GT(flagged, 1000);
    EXPECT_GT(clean, 1000);
}

// JIS lines for holding the ways of converting against each other: mostly
// as the writer makes them (one final of each kind), with now and then
// another final, a broken or cut escape, an odd byte (8-bit, control, CR,
// 0x7F) or a run of odd length; padded so that escapes fall on and around
// the edges of 16 and 64 bytes; now and then longer than a line the masks
// take.
Bytes random_jis_paths_line(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 39), any(0, 255);
    Bytes s;
    if (any(rng) % 3 == 0) s += Bytes(static_cast<std::size_t>(any(rng) % 70), 'x');
    int parts = any(rng) % 50 == 0 ? 600 : 1 + any(rng) % 12;
    bool kanji = false;
    for (; parts > 0; --parts) {
        int k = kind(rng);
        if (k < 12) {
            if (kanji && any(rng) % 16) s += "\x1b(J";
            kanji = false;
            s += Bytes(static_cast<std::size_t>(any(rng) % 9), static_cast<char>('a' + any(rng) % 26));
        } else if (k < 30) {
            if (!kanji || any(rng) % 16 == 0) s += "\x1b$@";
            kanji = true;
            for (int p = any(rng) % 12; p > 0; --p) {
                s += static_cast<char>(0x21 + any(rng) % 0x5e);
                s += static_cast<char>(0x21 + any(rng) % 0x5e);
            }
        } else if (k < 32) {
            const char* escapes[] = {"\x1b$B", "\x1b(B", "\x1b(H", "\x1b(J", "\x1b$@"};
            s += escapes[any(rng) % 5];
            kanji = s[s.size() - 2] == '$';
        } else if (k < 34) {
            const char* broken[] = {"\x1b", "\x1b$", "\x1b(", "\x1b$A", "\x1b(Z", "\x1b\x1b$@"};
            s += broken[any(rng) % 6];
        } else if (k < 37) {
            const char odd[] = {static_cast<char>(0xa4), static_cast<char>(0x85), static_cast<char>(0xff),
                                0x01, '\r', 0x7f, ' ', '$'};
            s += odd[any(rng) % 8];
        } else {
            s += static_cast<char>(any(rng));
        }
    }
    if (kanji && any(rng) % 5) s += "\x1b(J";
    if (any(rng) % 4 == 0) s.resize(static_cast<std::size_t>(any(rng)) % (s.size() + 1));  // cut anywhere
    if (any(rng) % 8 == 0) s += '\r';
    return s;
}

TEST(KanjiFastPaths, JisWaysOfConvertingAgree) {
    // Each way keeps its own record of the finals over a run of lines, as
    // a file read does, with and without the check.
    std::mt19937 rng(29);
    const LinePath paths[] = {LinePath::Fast, LinePath::Portable, LinePath::Steps};
    for (bool check : {true, false}) {
        JisFinals finals[3];
        int flagged = 0, clean = 0;
        for (int t = 0; t < 60000; ++t) {
            if (t % 500 == 0) std::fill(std::begin(finals), std::end(finals), JisFinals{});  // a new file
            Bytes line = random_jis_paths_line(rng);
            int n = static_cast<int>(line.size());
            Bytes out[3];
            int len[3];
            bool back[3] = {true, true, true};
            for (int p = 0; p < 3; ++p) {
                out[p] = line;
                len[p] = jis_to_euc_on(paths[p], u(out[p]), n, check ? &back[p] : nullptr, &finals[p]);
                out[p].resize(static_cast<std::size_t>(len[p]));
            }
            for (int p = 0; p < 2; ++p) {
                if (out[p] != out[2] || back[p] != back[2] || finals[p].kanji != finals[2].kanji ||
                    finals[p].ascii != finals[2].ascii || finals[p].mixed != finals[2].mixed) {
                    ADD_FAILURE() << "way " << p << (check ? " checked: " : ": ") << testing::PrintToString(line);
                    return;
                }
            }
            (back[2] ? clean : flagged)++;
        }
        if (check) {
            EXPECT_GT(flagged, 5000);
            EXPECT_GT(clean, 5000);
        }
    }
}

TEST(KanjiFastPaths, LinesDecodedIntoRoomApartAsInPlace) {
    // The file reader converts a line from its piece straight into the
    // line: the same bytes, length and answers as converting in place, for
    // lines long enough to have pairs across blocks of 64 bytes.
    std::mt19937 rng(31);
    for (int code : {KANJI_SJIS, KANJI_JIS, KANJI_UTF8}) {
        SCOPED_TRACE(code);
        const KanjiCodeRow* row = kanji_code_row(code);
        ASSERT_TRUE(row && row->decode);
        JisFinals finals_in_place, finals_apart;
        PrivateChars extra_in_place, extra_apart;
        for (int t = 0; t < 20000; ++t) {
            // Whole blocks of ASCII too, which pass at once.
            Bytes ascii(rng() % 140, 'a');
            Bytes line = code == KANJI_JIS ? random_jis_paths_line(rng) : random_line(rng) + ascii + random_line(rng);
            int n = static_cast<int>(line.size());
            Bytes in_place = line, apart(line.size(), '\0');
            bool back_in_place = true, back_apart = true;
            LineDecode d1{&back_in_place, &finals_in_place, &extra_in_place};
            LineDecode d2{&back_apart, &finals_apart, &extra_apart};
            int m1 = row->decode(u(in_place), n, u(in_place), d1);
            int m2 = row->decode(u(line), n, u(apart), d2);
            in_place.resize(static_cast<std::size_t>(m1));
            apart.resize(static_cast<std::size_t>(m2));
            if (in_place != apart || back_in_place != back_apart || finals_in_place.kanji != finals_apart.kanji ||
                finals_in_place.ascii != finals_apart.ascii) {
                ADD_FAILURE() << testing::PrintToString(line);
                break;
            }
        }
    }
}

// UTF-8 read one character at a time: a character of the table or given a
// private pair becomes its pair, any other byte stays.
int utf8_by_char(unsigned char* text, int n, PrivateChars& extra, bool* back) {
    int r = 0, w = 0;
    while (r < n) {
        uint32_t cp = 0;
        int len = text[r] < 0x80 ? 1 : utf8_char(text + r, n - r, &cp);
        int e1, e2;
        if (len >= 2 && (unicode_jis(cp, &e1, &e2) || private_pair(extra, cp, &e1, &e2))) {
            text[w++] = static_cast<unsigned char>(e1);
            text[w++] = static_cast<unsigned char>(e2);
            r += len;
            continue;
        }
        if (text[r] >= 0x80 && chars::is_kanji(text[r])) *back = false;
        text[w++] = text[r++];
    }
    return w;
}

TEST(KanjiFastPaths, Utf8ReadAsCharByChar) {
    // JIS X 0208 characters, others of every length, broken sequences
    // (cut, overlong, surrogates) and ASCII, in random lines.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> kind(0, 9), any(0, 255), length(0, 30);
    PrivateChars fast_extra, slow_extra;
    for (int t = 0; t < 50000; ++t) {
        Bytes line;
        for (int parts = length(rng); parts > 0; --parts) {
            int k = kind(rng);
            uint32_t cp = 0;
            if (k < 5)
                cp = jis_unicode(0xa1 + any(rng) % 94, 0xa1 + any(rng) % 94);
            else if (k == 5)
                cp = static_cast<uint32_t>(0x80 + any(rng) * 64 + any(rng) % 64);
            else if (k == 6)
                cp = 0x1f600 + static_cast<uint32_t>(any(rng) % 16);
            unsigned char buf[4];
            if (cp) {
                int m = utf8_encode(cp, buf);
                line.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(m));
                if (any(rng) % 50 == 0) line.pop_back();  // cut short
            } else if (k == 7) {
                const char* broken[] = {"\xe0\x82\xa7", "\xe0\x80\x80", "\xed\xa0\x80", "\xc0\xaf", "\xe3\x81", "\xef\xbf"};
                line += broken[any(rng) % 6];
            } else {
                line += static_cast<char>(k == 8 ? 'a' + any(rng) % 26 : any(rng));
            }
        }
        Bytes fast = line, slow = line;
        int n = static_cast<int>(line.size());
        bool fast_back = true, slow_back = true;
        int m = utf8_by_char(u(slow), n, slow_extra, &slow_back);
        int k = utf8_to_euc(u(fast), n, fast_extra, &fast_back);
        if (k != m || fast.substr(0, static_cast<std::size_t>(k)) != slow.substr(0, static_cast<std::size_t>(m)) ||
            fast_back != slow_back) {
            ADD_FAILURE() << testing::PrintToString(line);
            break;
        }
    }
    EXPECT_GT(fast_extra.chars.size(), 10u);
}

TEST(KanjiFastPaths, WholeLinesWrittenAsByteByByte) {
    // Random EUC lines, lone first bytes and 8-bit bytes that are no
    // first byte included, many lines in a row so that a state carried
    // over a line end shows.
    EditorFixture f;
    std::mt19937 rng(13);
    for (int code : {KANJI_SJIS, KANJI_JIS, KANJI_UTF8, KANJI_EUC}) {
        SCOPED_TRACE(code);
        MemoryStream whole, by_byte;
        kanji_file_begin(f.ed());
        for (int t = 0; t < 5000; ++t) {
            Bytes line = random_line(rng);
            kanji_file_write_line(f.ed(), u(line), static_cast<int>(line.size()), whole.get(), code);
            kanji_file_end_line(f.ed(), whole.get(), code);
        }
        rng.seed(13);
        kanji_file_begin(f.ed());
        for (int t = 0; t < 5000; ++t) {
            Bytes line = random_line(rng);
            for (unsigned char c : line) kanji_file_putc(f.ed(), c, by_byte.get(), code);
            kanji_file_end_line(f.ed(), by_byte.get(), code);
        }
        rng.seed(13);
        ASSERT_GT(by_byte.size(), 100000u);
        EXPECT_TRUE(whole.written() == by_byte.written());
    }
}

}  // namespace
}  // namespace qe::test
