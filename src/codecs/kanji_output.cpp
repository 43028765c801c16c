/*
 * Writes one EUC pair into `out` in JIS, Shift-JIS or UTF-8 and returns the number of bytes
 * written.
 */
#include "codecs/kanji_output.h"

namespace qe {

int encode_jis_pair(const KanjiSelect&, int first, int second, unsigned char* out) {
    // Clearing bit 7 makes 0xb0 0xa1 into 0x30 0x21; kanji_output_pair has already put the escape
    // before it.
    out[0] = static_cast<unsigned char>(first & 0x7f);
    out[1] = static_cast<unsigned char>(second & 0x7f);
    return 2;
}

int encode_sjis_pair(const KanjiSelect&, int first, int second, unsigned char* out) {
    int s1, s2;
    euc_to_sjis(first, second, &s1, &s2);
    out[0] = static_cast<unsigned char>(s1);
    out[1] = static_cast<unsigned char>(s2);
    return 2;
}

int encode_utf8_pair(const KanjiSelect& sel, int first, int second, unsigned char* out) {
    int n = 0;
    utf8_output_pair(sel, first, second, [&](int c) { out[n++] = static_cast<unsigned char>(c); });
    return n;
}

}  // namespace qe
