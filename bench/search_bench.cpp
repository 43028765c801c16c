// Times the search commands on a large buffer of ASCII and of EUC text
// (lines of 20 to 100 bytes, each ending in "!"): a plain forward search
// and a regular-expression search for a string found only on the last
// line, count-matches of a pattern found on every line, and "!" answered
// to query-replace and query-replace-regexp replacing one match on every
// line. Each is run on a buffer of every size given, so the seconds per
// megabyte show whether the time grows with the text alone.
//
//   search_bench [megabytes...]   (default: 10 100)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_editor.h"
#include "commands/motion.h"
#include "core/editor.h"
#include "search/search.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const LAST_WORD = "0123456789";  // digits appear nowhere else

std::string make_line(bool euc, unsigned& seed) {
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    std::string out;
    std::size_t len = 20 + next() % 81;
    while (out.size() < len) {
        unsigned r = next();
        if (!euc || r % 8 == 0) {
            out += static_cast<char>('a' + r % 26);
            if (r % 7 == 0) out += ' ';
            continue;
        }
        out += static_cast<char>(r % 3 == 0 ? 0xa4 : 0xb0 + static_cast<int>(r % 0x20));
        out += static_cast<char>(0xa1 + static_cast<int>((r >> 5) % 0x53));
    }
    return out + "!";
}

void append_line(qe::Editor& ed, const std::string& s) {
    qe::Line* lp = qe::line_alloc_exact(ed, static_cast<int>(s.size()));
    if (!lp) std::exit(2);
    std::memcpy(lp->text, s.data(), s.size());
    lp->used = static_cast<int16_t>(s.size());
    qe::line_link_before(lp, ed.cb()->header);
}

// A scripted editor whose buffer holds about `bytes` of text; the last line
// holds the only digits.
std::unique_ptr<qe::Editor> make_editor(bool euc, std::size_t bytes, const std::string& last) {
    auto ed = qe::bench::new_editor();
    unsigned seed = 12345;
    for (std::size_t n = 0; n < bytes;) {
        std::string s = make_line(euc, seed);
        n += s.size() + 1;
        append_line(*ed, s);
    }
    append_line(*ed, last);
    return ed;
}

void dot_to_start(qe::Editor& ed) { qe::move_dot(ed.cw(), ed.cb()->header->fwd, 0); }

// Runs a command on keys typed from the start of the buffer (replies end
// in RET); the seconds it took.
double timed(qe::Editor& ed, qe::CommandFn fn, const std::string& keys, bool* ok) {
    dot_to_start(ed);
    ed.term.script.assign(keys.begin(), keys.end());
    ed.term.captured.clear();
    auto t0 = Clock::now();
    int s = fn(ed, 0, 1);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    *ok = s == qe::TRUE && ed.term.script.empty();
    return secs;
}

struct Figure {
    const char* what;
    double seconds;
    bool ok;
};

void report(const char* text, double mb, const std::vector<Figure>& figures) {
    for (const Figure& f : figures)
        std::printf("%-7s %6.1f MB  %-36s %8.3f s  %7.4f s/MB%s\n", text, mb, f.what, f.seconds, f.seconds / mb,
                    f.ok ? "" : "  FAILED");
}

bool run(bool euc, std::size_t megabytes) {
    const char* text = euc ? "EUC-JP" : "ASCII";
    // In EUC the pattern begins with a kanji whose first byte is common, so
    // the 2-byte rule is tested at many candidates.
    std::string word = euc ? std::string("\xb0\xa1") + LAST_WORD : std::string(LAST_WORD);
    std::string regex = word + "$";
    auto ed = make_editor(euc, megabytes << 20, "last " + word);
    int lines = 0;
    for (const qe::Line* lp = ed->cb()->header->fwd; lp != ed->cb()->header; lp = lp->fwd) ++lines;
    double mb = static_cast<double>(megabytes);
    std::vector<Figure> figures;
    bool ok;

    const qe::Line* last = ed->cb()->header->back;
    double t = timed(*ed, qe::search_forward, word + "\r", &ok);
    figures.push_back({"search-forward (last line)", t, ok && ed->cw()->dot_line == last});
    t = timed(*ed, qe::re_search_forward, regex + "\r", &ok);
    figures.push_back({"re-search-forward (last line)", t, ok && ed->cw()->dot_line == last});
    t = timed(*ed, qe::count_matches, "!$\r", &ok);
    figures.push_back({"count-matches (every line)", t, ok && ed->term.captured.find(": " + std::to_string(lines - 1)) != std::string::npos});
    t = timed(*ed, qe::query_replace, "!\r?\r!", &ok);
    figures.push_back({"query-replace ! (every line)", t, ok && ed->term.captured.find("(" + std::to_string(lines - 1) + " repl") != std::string::npos});
    t = timed(*ed, qe::query_replace_regexp, "?$\r!\r!", &ok);
    figures.push_back({"query-replace-regexp ! (every line)", t, ok && ed->term.captured.find("(" + std::to_string(lines - 1) + " repl") != std::string::npos});
    report(text, mb, figures);
    for (const Figure& f : figures)
        if (!f.ok) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {10, 100};
    bool ok = true;
    for (bool euc : {false, true})
        for (std::size_t mb : sizes) ok = run(euc, mb) && ok;
    return ok ? 0 : 1;
}
