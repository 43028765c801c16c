// Literal search over the text stream, forward and backward, and the
// commands that use it.
#include <climits>
#include <cstring>

#include "codecs/chars.h"
#include "commands/motion.h"
#include "core/editor.h"
#include "core/reply.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "text/line.h"

namespace qe {

namespace {

// The case rule: a lower-case letter on either side matches both cases.
inline bool chars_match(unsigned t, unsigned p) {
    return t == p || (chars::is_upper(t) && t + 0x20 == p) || (chars::is_upper(p) && t == p + 0x20);
}

// The other case of a letter, or the byte itself.
inline unsigned other_case(unsigned p) {
    if (chars::is_upper(p)) return p + 0x20;
    if (chars::is_lower(p)) return p - 0x20;
    return p;
}

// The 2-byte rule at byte i of a scan that met the bytes of t in order
// from kp, where the byte at kp is skipped exactly when ks. A byte is
// skipped after a run of an odd number of 2-byte-character bytes; any other
// byte leaves the next one a possible start.
inline bool skipped_forward(const unsigned char* t, int kp, bool ks, int i) {
    int j = i - 1;
    while (j >= kp && chars::is_kanji(t[j])) --j;
    int run = i - 1 - j;
    return j >= kp ? run & 1 : (run + ks) & 1;
}

// A match never begins or ends inside a character, counted from the line
// start: a pattern whose last byte begins a character matches only where
// that byte stands alone.
inline bool ends_whole(const TextPos& p) { return chars::on_boundary(p.line->text, p.line->used(), p.offset); }

// The offsets of a line holding byte a or b, found with memchr: forward
// from an offset, or backward below one. Each byte's last answer is kept
// (unknown at first), so a scan in one direction reads the line once.
struct ByteFinder {
    const unsigned char* text;
    int used;
    unsigned a, b;
    int next_a, next_b;

    int next(int from) {
        if (next_a < from) next_a = find(a, from);
        if (a == b) return next_a;
        if (next_b < from) next_b = find(b, from);
        return next_a < next_b ? next_a : next_b;
    }
    int find(unsigned c, int from) const {
        const void* p = from < used ? std::memchr(text + from, static_cast<int>(c), static_cast<std::size_t>(used - from)) : nullptr;
        return p ? static_cast<int>(static_cast<const unsigned char*>(p) - text) : used;
    }
    int prev(int below) {  // the last offset under `below` holding a or b, or -1
        if (next_a >= below) next_a = rfind(a, below);
        if (a == b) return next_a;
        if (next_b >= below) next_b = rfind(b, below);
        return next_a > next_b ? next_a : next_b;
    }
    int rfind(unsigned c, int below) const {
        const void* p = below > 0 ? memrchr(text, static_cast<int>(c), static_cast<std::size_t>(below)) : nullptr;
        return p ? static_cast<int>(static_cast<const unsigned char*>(p) - text) : -1;
    }
};

// Whether pattern p follows in the stream from (lp, off); the place after it.
bool rest_forward(Line* header, Line* lp, int off, const unsigned char* p, TextPos* end) {
    for (; *p; ++p) {
        unsigned t;
        if (off == lp->used()) {
            if (lp->fwd == header) return false;
            lp = lp->fwd;
            off = 0;
            t = '\n';
        } else {
            t = lp->text[off++];
        }
        if (!chars_match(t, *p)) return false;
    }
    *end = {lp, off};
    return true;
}

// Whether the n bytes of p end in the stream just before (lp, off); the
// place where they begin.
bool rest_backward(Line* header, Line* lp, int off, const unsigned char* p, int n, TextPos* start) {
    while (n > 0) {
        unsigned t;
        if (off == 0) {
            if (lp->back == header) return false;
            lp = lp->back;
            off = lp->used();
            t = '\n';
        } else {
            t = lp->text[--off];
        }
        if (!chars_match(t, p[--n])) return false;
    }
    *start = {lp, off};
    return true;
}

}  // namespace

bool find_forward(Line* header, TextPos from, const char* pattern, TextPos* found) {
    const auto* pat = reinterpret_cast<const unsigned char*>(pattern);
    if (!pat[0] || from.line == header) return false;
    const unsigned first = pat[0];
    Line* lp = from.line;
    int lo = from.offset;
    for (;;) {
        const unsigned char* t = lp->text;
        int used = lp->used();
        int kp = lo;  // the scan's state is known at kp
        // A line begins after a newline, never skipped; a start inside a
        // pair (a first byte typed alone before a byte that was there) is.
        bool ks = !chars::on_boundary(t, used, lo);
        if (first != '\n') {
            ByteFinder bytes{t, used, first, other_case(first), -1, -1};
            for (int i = bytes.next(lo); i < used; i = bytes.next(i + 1)) {
                bool skip = skipped_forward(t, kp, ks, i);
                if (!skip && rest_forward(header, lp, i + 1, pat + 1, found) && ends_whole(*found)) return true;
                ks = !skip && chars::is_kanji(t[i]);
                kp = i + 1;
            }
        }
        if (lp->fwd == header) return false;
        if (first == '\n' && !skipped_forward(t, kp, ks, used) && rest_forward(header, lp->fwd, 0, pat + 1, found) &&
            ends_whole(*found))
            return true;
        lp = lp->fwd;
        lo = 0;
    }
}

namespace {

// chars::on_boundary for places asked in falling order along one line: the
// run of 2-byte character bytes before a place is measured once, however
// many places fall in it, so a backward scan stays linear in the line.
class FallingBoundaries {
public:
    FallingBoundaries(const unsigned char* text, int n) : text_(text), n_(n) {}
    bool at(int at) {
        if (at <= 0 || at >= n_ || !chars::is_kanji(text_[at - 1])) return true;
        if (at - 1 < run_start_ || at - 1 >= run_end_) {
            run_end_ = at;
            run_start_ = at - 1;
            while (run_start_ > 0 && chars::is_kanji(text_[run_start_ - 1])) --run_start_;
        }
        return (at - run_start_) % 2 == 0;
    }

private:
    const unsigned char* text_;
    int n_;
    int run_start_ = 0;  // text_[run_start_, run_end_) are all such bytes
    int run_end_ = 0;
};

}  // namespace

bool find_backward(Line* header, TextPos from, const char* pattern, TextPos* found) {
    const auto* pat = reinterpret_cast<const unsigned char*>(pattern);
    int n = static_cast<int>(std::strlen(pattern));
    if (n == 0) return false;
    Line* lp = from.line;
    int hi = from.offset;
    if (lp == header) {
        // The end of the buffer follows the last line with no line break.
        lp = header->back;
        if (lp == header) return false;
        hi = lp->used();
    }
    const unsigned last = pat[n - 1];
    for (;;) {
        const unsigned char* t = lp->text;
        if (last != '\n') {
            ByteFinder bytes{t, lp->used(), last, other_case(last), INT_MAX, INT_MAX};
            FallingBoundaries boundary{t, lp->used()};
            for (int i = bytes.prev(hi); i >= 0; i = bytes.prev(i))
                if (boundary.at(i + 1) && rest_backward(header, lp, i, pat, n - 1, found) &&
                    ends_whole(*found))
                    return true;
        }
        if (lp->back == header) return false;
        // The line break before this line, at the end of the previous one.
        Line* prev = lp->back;
        if (last == '\n' && rest_backward(header, prev, prev->used(), pat, n - 1, found) && ends_whole(*found))
            return true;
        lp = prev;
        hi = lp->used();
    }
}

bool search_forward_match(Editor& ed) {
    Window* wp = ed.cw();
    TextPos found;
    if (!find_forward(ed.cb()->header, {wp->dot_line, wp->dot_offset}, ed.search.pattern, &found)) return false;
    move_dot(wp, found.line, found.offset);
    return true;
}

bool search_backward_match(Editor& ed) {
    Window* wp = ed.cw();
    TextPos found;
    if (!find_backward(ed.cb()->header, {wp->dot_line, wp->dot_offset}, ed.search.pattern, &found)) return false;
    move_dot(wp, found.line, found.offset);
    return true;
}

int ask_pattern(Editor& ed, const char* word, const char* current, char* reply) {
    if (current[0]) return echo_read(ed, "%s: (default %s) ", reply, SEARCH_PATTERN_SIZE, word, current);
    return echo_read(ed, "%s: ", reply, SEARCH_PATTERN_SIZE, word);
}

int read_search_pattern(Editor& ed, const char* word) {
    char* pattern = ed.search.pattern;
    char reply[SEARCH_PATTERN_SIZE];
    int s = ask_pattern(ed, word, pattern, reply);
    if (s == TRUE) {
        std::memcpy(pattern, reply, sizeof reply);
        return TRUE;
    }
    if (s == FALSE) return pattern[0] ? TRUE : FALSE;
    return s;
}

void show_search_failed(Editor& ed, const char* pattern) { echo_print(ed, "Search failed: \"%s\"", pattern); }

namespace {

int search_command(Editor& ed, const char* word, bool (*match)(Editor&), int direction) {
    int s = read_search_pattern(ed, word);
    if (s != TRUE) return s;
    if (!match(ed)) {
        show_search_failed(ed, ed.search.pattern);
        return FALSE;
    }
    ed.search.last_direction = direction;
    return TRUE;
}

}  // namespace

int search_forward(Editor& ed, int, int) { return search_command(ed, "Search", search_forward_match, FORWARD); }

int search_backward(Editor& ed, int, int) {
    return search_command(ed, "Search backward", search_backward_match, BACKWARD);
}

int search_again(Editor& ed, int, int) {
    bool found;
    if (ed.search.last_direction == FORWARD) {
        found = search_forward_match(ed);
    } else if (ed.search.last_direction == BACKWARD) {
        found = search_backward_match(ed);
    } else {
        echo_print(ed, "No last search");
        return FALSE;
    }
    if (found) return TRUE;
    show_search_failed(ed, ed.search.pattern);
    return FALSE;
}

}  // namespace qe
