// The regular-expression commands: search, query replace with group
// references, and deleting or counting the lines that match. Matching is
// line by line: a line's text without its line break is one subject.
#include <cstring>

#include "commands/editing.h"
#include "commands/motion.h"
#include "core/editor.h"
#include "core/reply.h"
#include "terminal/terminal.h"
#include "search/regex_engine.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "text/line.h"

namespace qe {

namespace {

constexpr int EXPANSION_SIZE = 256;  // at most 255 bytes of replacement text

int read_regex_pattern(Editor& ed, const char* word) {
    RegexState& rs = ed.search.regex;
    char reply[SEARCH_PATTERN_SIZE];
    int s = ask_pattern(ed, word, rs.pattern, reply);
    if (s == FALSE) return rs.pattern[0] ? TRUE : FALSE;
    if (s != TRUE) return s;
    std::memcpy(rs.pattern, reply, sizeof reply);
    if (const char* err = regex_compile(rs, rs.pattern)) {
        echo_print(ed, "Regex Error: %s", err);
        rs.pattern[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

constexpr int TOO_BIG = 3;      // a search status beside TRUE, FALSE and ABORT
constexpr int QUIT_CHECK = 256;  // lines searched between looks for a typed C-g

// Whether C-g was typed during a long search; any other key stays queued.
bool quit_typed(Editor& ed) {
    if (!term_wait_key(ed.term, 0)) return false;
    int k = term_get(ed.term);
    if (k == 7) return true;
    term_unget(ed.term, k);
    return false;
}

// One line's search as a status; every QUIT_CHECK lines a typed C-g ends it.
int search_line(Editor& ed, const Line* lp, int start, int range, long& lines) {
    if (++lines % QUIT_CHECK == 0 && quit_typed(ed)) return ABORT;
    switch (regex_search_line(ed.search.regex, lp, start, range, [&ed] { return quit_typed(ed); })) {
    case RegexMatch::Found: return TRUE;
    case RegexMatch::None: return FALSE;
    case RegexMatch::Quit: return ABORT;
    case RegexMatch::TooBig: break;
    }
    return TOO_BIG;
}

int regex_search_forward(Editor& ed) {
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    Line* lp = wp->dot_line;
    int start = wp->dot_offset;
    if (lp == header) return FALSE;
    if (start == lp->used()) {
        lp = lp->fwd;
        start = 0;
    }
    long lines = 0;
    for (; lp != header; lp = lp->fwd, start = 0) {
        int s = search_line(ed, lp, start, lp->used() - start, lines);
        if (s == TRUE) move_dot(wp, lp, ed.search.regex.ends[0]);
        if (s != FALSE) return s;
    }
    return FALSE;
}

int regex_search_backward(Editor& ed) {
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    Line* lp = wp->dot_line;
    int start = wp->dot_offset - 1;
    if (start < 0) {
        lp = lp->back;
        start = lp->used();
    }
    long lines = 0;
    for (; lp != header; lp = lp->back, start = lp->used()) {
        int s = search_line(ed, lp, start, -start, lines);
        if (s == TRUE) move_dot(wp, lp, ed.search.regex.starts[0]);
        if (s != FALSE) return s;
    }
    return FALSE;
}

// The result of a search command: a failure shows why.
int search_result(Editor& ed, int s) {
    if (s == TRUE || s == ABORT) return s;
    if (s == TOO_BIG)
        echo_print(ed, "Regular expression too big");
    else
        show_search_failed(ed, ed.search.regex.pattern);
    return FALSE;
}

int regex_search_command(Editor& ed, const char* word, int (*search)(Editor&), int direction) {
    int s = read_regex_pattern(ed, word);
    if (s != TRUE) return s;
    s = search_result(ed, search(ed));
    if (s == TRUE) ed.search.regex.direction = direction;
    return s;
}

}  // namespace

int re_search_forward(Editor& ed, int, int) {
    return regex_search_command(ed, "RE Search", regex_search_forward, FORWARD);
}

int re_search_backward(Editor& ed, int, int) {
    return regex_search_command(ed, "RE Search backward", regex_search_backward, BACKWARD);
}

int re_search_again(Editor& ed, int, int) {
    RegexState& rs = ed.search.regex;
    if (rs.direction == FORWARD) return search_result(ed, regex_search_forward(ed));
    if (rs.direction == BACKWARD) return search_result(ed, regex_search_backward(ed));
    echo_print(ed, "No last search");
    return FALSE;
}

int set_case_fold_search(Editor& ed, int flags, int) {
    RegexState& rs = ed.search.regex;
    rs.case_fold = !(flags & arg::ANY);
    echo_print(ed, rs.case_fold ? "Case-fold-search set" : "Case-fold-search unset");
    rs.pattern[0] = '\0';
    return TRUE;
}

namespace {

// The replacement text with its group references filled in from the match
// on line lp: \0..\9 the groups, a backslash before any other byte that
// byte. False for a group number above 9 or a text over 255 bytes.
bool expand_replacement(const RegexState& rs, const Line* lp, const char* with, char* out) {
    int n = 0;
    auto put = [&](const unsigned char* p, int len) {
        if (n + len > EXPANSION_SIZE - 1) return false;
        std::memcpy(out + n, p, static_cast<std::size_t>(len));
        n += len;
        return true;
    };
    for (const auto* p = reinterpret_cast<const unsigned char*>(with); *p; ++p) {
        if (*p != '\\') {
            if (!put(p, 1)) return false;
            continue;
        }
        if (!p[1]) break;  // a backslash at the very end is dropped
        if (p[1] < '0' || p[1] > '9') {
            if (!put(++p, 1)) return false;
            continue;
        }
        int group = 0;
        while (p[1] >= '0' && p[1] <= '9') {
            group = group * 10 + (*++p - '0');
            if (group >= REGEX_REGISTERS) return false;
        }
        int s = rs.starts[group];
        int e = rs.ends[group];
        if (s >= 0 && e > s && !put(lp->text + s, e - s)) return false;
    }
    out[n] = '\0';
    return true;
}

struct RegexReplacer : Replacer {
    const char* with;
    bool exact;
    Line* last_line = nullptr;  // where the last handled match left the dot
    int last_offset = -1;
    bool too_big = false;  // the last search could not finish

    RegexReplacer(const char* w, bool e) : with(w), exact(e) {
        backspace_skips = false;
        backquote_stops = true;
    }
    // An empty match where the last match ended is passed over, so the
    // loop always moves on and never replaces twice at one place.
    bool find(Editor& ed) override {
        const Window* wp = ed.cw();
        const RegexState& rs = ed.search.regex;
        for (;;) {
            int s = regex_search_forward(ed);
            too_big = s == TOO_BIG;
            if (s != TRUE) return false;
            bool again = rs.starts[0] == rs.ends[0] && wp->dot_line == last_line && wp->dot_offset == last_offset;
            if (!again) return true;
            if (forward_char(ed, arg::QUIET, 1) != TRUE) return false;
        }
    }
    int replace(Editor& ed) override {
        const RegexState& rs = ed.search.regex;
        char text[EXPANSION_SIZE];
        if (!expand_replacement(rs, ed.cw()->dot_line, with, text)) return FALSE;
        return replace_match(ed, rs.ends[0] - rs.starts[0], text, exact);
    }
    void handled(Editor& ed) override {
        last_line = ed.cw()->dot_line;
        last_offset = ed.cw()->dot_offset;
    }
};

}  // namespace

int query_replace_regexp(Editor& ed, int flags, int) {
    if (refuse_read_only(ed)) return TRUE;
    if (!ed.search.regex.case_fold) flags = 1;
    int s = read_regex_pattern(ed, "RE Query replace");
    if (s != TRUE) return s;
    char with[SEARCH_PATTERN_SIZE];
    if (echo_read(ed, "Query replace %s with: ", with, sizeof with, ed.search.regex.pattern) == ABORT) return ABORT;
    echo_print(ed, "Query replacing %s with %s:", ed.search.regex.pattern, with);
    RegexReplacer r(with, flags != 0);
    s = query_replace_loop(ed, r);
    if (s != TRUE || !r.too_big) return s;
    echo_print(ed, "Regular expression too big");
    return FALSE;
}

namespace {

// The first line the line commands test: the dot line, or the next one when
// the dot is at the end of its line.
Line* first_tested_line(Editor& ed) {
    const Window* wp = ed.cw();
    Line* lp = wp->dot_line;
    if (lp != ed.cb()->header && wp->dot_offset == lp->used()) lp = lp->fwd;
    return lp;
}

// Stops a line command on a search that could not finish.
int line_search_stopped(Editor& ed, int s) {
    if (s == TOO_BIG) {
        echo_print(ed, "Regular expression too big");
        return FALSE;
    }
    return ABORT;
}

int delete_lines(Editor& ed, const char* word, bool matching) {
    int s = read_regex_pattern(ed, word);
    if (s != TRUE) return s;
    if (refuse_read_only(ed)) return TRUE;
    Window* wp = ed.cw();
    Line* header = ed.cb()->header;
    int count = 0;
    long lines = 0;
    for (Line* lp = first_tested_line(ed); lp != header;) {
        s = search_line(ed, lp, 0, lp->used(), lines);
        if (s != TRUE && s != FALSE) return line_search_stopped(ed, s);
        if ((s == TRUE) != matching) {
            lp = lp->fwd;
            continue;
        }
        move_dot(wp, lp, 0);
        ++count;
        if (ldelete(ed, lp->used() + 1L, 0) != TRUE) return FALSE;
        lp = wp->dot_line;
    }
    echo_print(ed, "%d line(s) deleted", count);
    if (count > 0) wp->flags |= wflag::MOVED;
    return TRUE;
}

int count_lines(Editor& ed, const char* word, bool matching, const char* report) {
    int s = read_regex_pattern(ed, word);
    if (s != TRUE) return s;
    int count = 0;
    long lines = 0;
    for (Line* lp = first_tested_line(ed); lp != ed.cb()->header; lp = lp->fwd) {
        s = search_line(ed, lp, 0, lp->used(), lines);
        if (s != TRUE && s != FALSE) return line_search_stopped(ed, s);
        if ((s == TRUE) == matching) ++count;
    }
    echo_print(ed, report, count);
    return TRUE;
}

}  // namespace

int delete_matching_lines(Editor& ed, int, int) {
    return delete_lines(ed, "Flush lines (containing match for regexp)", true);
}

int delete_non_matching_lines(Editor& ed, int, int) {
    return delete_lines(ed, "Keep lines (containing match for regexp)", false);
}

int count_matches(Editor& ed, int, int) {
    return count_lines(ed, "Count lines (matching regexp)", true, "Number of lines matching: %d");
}

int count_non_matches(Editor& ed, int, int) {
    return count_lines(ed, "Count lines (not matching regexp)", false, "Number of lines not matching: %d");
}

}  // namespace qe
