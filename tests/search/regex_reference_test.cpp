// The regular-expression engine against a slow reference written here:
// random expressions over random EUC lines that hold lone bytes too. The
// reference walks the line byte by byte from its start to tell characters
// apart, evaluates the expression tree directly (the set of places each
// part can end at), and takes the leftmost start with its longest end.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search/regex_engine.h"
#include "search/search_test_util.h"

namespace qe::test {
namespace {

using Text = std::string;

bool kanji(unsigned char c) { return c >= 0xa1 && c <= 0xfe; }

// Length of the character at byte p: a first byte takes the byte after it.
int char_len(const Text& t, int p) {
    // The second byte is not looked at: "\xa4" before "a" makes one 2-byte character with it. A
    // first byte stays alone only at the end of the text, so p plus the length never passes the
    // size.
    return kanji(static_cast<unsigned char>(t[p])) && p + 1 < static_cast<int>(t.size()) ? 2 : 1;
}

// The end of the text is always the last place, so an empty text still gives {0}. "\xa4\xa2a"
// gives 0, 2, 3.
std::vector<int> boundaries(const Text& t) {
    std::vector<int> b;
    int p = 0;
    for (; p < static_cast<int>(t.size()); p += char_len(t, p)) b.push_back(p);
    b.push_back(p);
    return b;
}

// p must be the start of a character inside the text. A pair is a word character whatever its
// second byte is, and "_" is none.
bool word_char(const Text& t, int p) {
    auto c = static_cast<unsigned char>(t[p]);
    return char_len(t, p) == 2 || std::isalnum(c);
}

// Byte-order key of a character, folded when case folding is on.
int key(const Text& ch, bool fold) {
    int first = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1 && fold && first >= 'a' && first <= 'z') first -= 0x20;
    // The second byte plus one is 1 to 256, below the factor 257, so no pair runs into the next
    // first byte and a lone byte sorts before its own pairs: "\xa4" is 42148, "\xa4\xa2" is 42311,
    // "\xa5" is 42405.
    return first * 257 + (ch.size() == 2 ? static_cast<unsigned char>(ch[1]) + 1 : 0);
}

struct Node {
    // atom() picks a repeat as Star plus 0, 1 or 2, so Star, Plus and Opt must stay side by side
    // in this order.
    enum Kind { Lit, Any, Set, Word, NotWord, Star, Plus, Opt, Group, Bol, Eol, Boundary } kind;
    Text ch;                                  // Lit
    bool negate = false;                      // Set
    std::vector<std::pair<Text, Text>> items;  // Set: ranges (one character: both the same)
    std::vector<std::vector<std::unique_ptr<Node>>> alts;  // Group
    std::unique_ptr<Node> child;              // Star, Plus, Opt
};
using Seq = std::vector<std::unique_ptr<Node>>;

std::unique_ptr<Node> make(Node::Kind k) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    return n;
}

// The text is held by reference and must outlive this object. bounds is computed from t at
// construction, so t has to stay declared before it.
struct Reference {
    const Text& t;
    bool fold;
    std::vector<int> bounds = boundaries(t);

    // The character that ends at p, starting from the line start.
    int char_before(int p) const {
        // bounds ascends, so the last one below p starts the character before it; -1 means p is
        // the line start. Stepping back a single byte could land on a second byte instead.
        int last = -1;
        for (int b : bounds)
            if (b < p) last = b;
        return last;
    }

    // An empty set means no match, while a set holding p itself means that an empty match is
    // possible. p must be a character boundary, and so is each place returned.
    std::set<int> ends(const Node& n, int p) const {
        int size = static_cast<int>(t.size());
        std::set<int> out;
        auto one = [&](auto test) {
            // The size check comes first, so no test reads past the end, and a negated set or \W
            // cannot match at the line end.
            if (p < size && test(p)) out.insert(p + char_len(t, p));
        };
        switch (n.kind) {
        case Node::Lit:
            one([&](int q) { return key(t.substr(q, char_len(t, q)), fold) == key(n.ch, fold); });
            break;
        case Node::Any: one([](int) { return true; }); break;
        case Node::Word: one([&](int q) { return word_char(t, q); }); break;
        case Node::NotWord: one([&](int q) { return !word_char(t, q); }); break;
        case Node::Set:
            one([&](int q) {
                int k = key(t.substr(q, char_len(t, q)), fold);
                bool in = false;
                // The ends of a range are folded too: "a-_" is empty by bytes, 97 to 95, but runs
                // from 65 to 95 with folding on. A range whose low end lies above its high end
                // adds nothing.
                for (const auto& [lo, hi] : n.items) in |= key(lo, fold) <= k && k <= key(hi, fold);
                return in != n.negate;
            });
            break;
        case Node::Bol:
            if (p == 0) out.insert(p);
            break;
        case Node::Eol:
            if (p == size) out.insert(p);
            break;
        case Node::Boundary: {
            int before = char_before(p);
            // At the line start before is -1, and the check keeps word_char from reading there.
            // Outside the line counts as no word character, so \b fails on an empty line.
            bool w1 = before >= 0 && word_char(t, before);
            bool w2 = p < size && word_char(t, p);
            if (w1 != w2) out.insert(p);
            break;
        }
        case Node::Opt:
            out = ends(*n.child, p);
            out.insert(p);
            break;
        case Node::Star:
        case Node::Plus: {
            std::set<int> frontier = n.kind == Node::Star ? std::set<int>{p} : ends(*n.child, p);
            out = frontier;
            // Only places not yet in out go into the next round, so the loop ends even when the
            // child can match the empty string. For a* on "aab" from 0 the frontier goes {0}, {1},
            // {2}, {} and out becomes {0, 1, 2}.
            while (!frontier.empty()) {
                std::set<int> next;
                for (int q : frontier)
                    for (int e : ends(*n.child, q))
                        if (out.insert(e).second) next.insert(e);
                frontier = next;
            }
            break;
        }
        case Node::Group:
            // The ends of all alternatives are joined, not those of the first that matches, so
            // that search() can pick the longest.
            for (const Seq& s : n.alts) {
                std::set<int> e = seq_ends(s, p);
                out.insert(e.begin(), e.end());
            }
            break;
        }
        return out;
    }

    std::set<int> seq_ends(const Seq& s, int p) const {
        std::set<int> at{p};
        for (const auto& n : s) {
            std::set<int> next;
            for (int q : at) {
                std::set<int> e = ends(*n, q);
                next.insert(e.begin(), e.end());
            }
            at = next;
        }
        return at;
    }

    // The leftmost match from byte `from` on, and its longest end.
    std::pair<int, int> search(const Seq& s, int from) const {
        for (int b : bounds) {
            if (b < from) continue;
            std::set<int> e = seq_ends(s, b);
            // The set is ordered, so its last element is the farthest end. The end of the text is
            // among the bounds, so an empty match there is found too.
            if (!e.empty()) return {b, *e.rbegin()};
        }
        return {-1, -1};
    }
};

// Random parts: ASCII, kana, a byte above 0x7F that begins nothing.
const Text CHARS[] = {"a", "b", "A", "z", "_", " ", "\xa4\xa2", "\xa4\xa4", "\xa4\xf3", "\xb0\xa1", "\x8e"};

struct Generator {
    std::mt19937 rng;
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    const Text& some_char() { return CHARS[pick(std::size(CHARS))]; }

    // Text with lone first bytes: before ASCII, or at the end of the line.
    Text text() {
        Text t;
        int n = pick(12);
        // The lone "\xa4" pairs with whatever byte comes next and can shift the rest: "\xa4",
        // "\xa4\xa2" and "a" are read as "\xa4\xa4" and "\xa2a".
        for (int i = 0; i < n; ++i) t += pick(6) == 0 ? Text("\xa4") : some_char();
        if (pick(4) == 0) t += "\xb0";
        return t;
    }

    std::unique_ptr<Node> atom(int depth) {
        auto n = std::make_unique<Node>();
        // From depth 2 on, pick(6) cannot give 6, the group, so the nesting ends. 3, 4 and 5 fall
        // through to the literal.
        switch (pick(depth > 1 ? 6 : 7)) {
        case 0: n->kind = Node::Any; break;
        case 1: n->kind = pick(2) ? Node::Word : Node::NotWord; break;
        case 2: {
            n->kind = Node::Set;
            n->negate = pick(3) == 0;
            int k = 1 + pick(3);
            for (int i = 0; i < k; ++i) {
                const Text& a = some_char();
                const Text& b = pick(2) ? a : some_char();  // a range, now and then an empty one
                n->items.emplace_back(a, b);
            }
            break;
        }
        case 6: {
            n->kind = Node::Group;
            int k = 1 + pick(2);
            for (int i = 0; i < k; ++i) n->alts.push_back(seq(depth + 1));
            break;
        }
        default: n->kind = Node::Lit; n->ch = some_char(); break;
        }
        if (pick(3) == 0) {
            auto q = std::make_unique<Node>();
            q->kind = static_cast<Node::Kind>(Node::Star + pick(3));
            q->child = std::move(n);
            return q;
        }
        return n;
    }

    Seq seq(int depth) {
        Seq s;
        // Anchors stand only at the two ends of the whole expression, since elsewhere "^" and "$"
        // can be read as plain characters.
        if (depth == 0 && pick(5) == 0) s.push_back(make(Node::Bol));
        int k = 1 + pick(3);
        for (int i = 0; i < k; ++i) {
            if (pick(8) == 0) s.push_back(make(Node::Boundary));
            s.push_back(atom(depth));
        }
        if (depth == 0 && pick(5) == 0) s.push_back(make(Node::Eol));
        return s;
    }
};

Text print(const Seq& s);

Text print(const Node& n) {
    switch (n.kind) {
    // Printed without escaping, which works because CHARS holds nothing that is special in an
    // expression. Such a character added there would need escaping here and in the sets.
    case Node::Lit: return n.ch;
    case Node::Any: return ".";
    case Node::Word: return "\\w";
    case Node::NotWord: return "\\W";
    case Node::Bol: return "^";
    case Node::Eol: return "$";
    case Node::Boundary: return "\\b";
    case Node::Set: {
        Text out = n.negate ? "[^" : "[";
        for (const auto& [lo, hi] : n.items) out += lo == hi ? lo : lo + "-" + hi;
        return out + "]";
    }
    case Node::Star: return print(*n.child) + "*";
    case Node::Plus: return print(*n.child) + "+";
    case Node::Opt: return print(*n.child) + "?";
    case Node::Group: {
        Text out = "\\(";
        for (std::size_t i = 0; i < n.alts.size(); ++i) out += (i ? "\\|" : "") + print(n.alts[i]);
        return out + "\\)";
    }
    }
    return {};
}

Text print(const Seq& s) {
    Text out;
    for (const auto& n : s) out += print(*n);
    return out;
}

std::string hex(const Text& t) {
    std::string out;
    for (unsigned char c : t) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x ", c);
        out += b;
    }
    return out;
}

TEST(RegexReference, RandomExpressionsOnTextWithLoneBytes) {
    EditorFixture f;
    RegexState& rs = f.ed().search.regex;
    Generator g{std::mt19937(2024)};
    int found = 0;
    for (int i = 0; i < 10000; ++i) {
        Seq s = g.seq(0);
        Text pattern = print(s);
        Text text = g.text();
        rs.case_fold = i % 2 == 0;
        if (pattern.size() >= SEARCH_PATTERN_SIZE) continue;
        SCOPED_TRACE("pattern " + hex(pattern) + "on " + hex(text) + (rs.case_fold ? "folding case" : ""));
        ASSERT_EQ(regex_compile(rs, pattern.c_str()), nullptr);
        f.set_text(text);
        const Line* lp = line_at(f.ed().cb(), 0);
        Reference ref{text, rs.case_fold};
        // A boundary, so the search does not begin inside a character. It may be the end of the
        // line, where only an empty match is left.
        int from = ref.bounds[static_cast<std::size_t>(g.pick(static_cast<int>(ref.bounds.size())))];
        auto [start, end] = ref.search(s, from);
        RegexMatch m = regex_search_line(rs, lp, from, lp->used - from);
        ASSERT_EQ(m == RegexMatch::Found, start >= 0);
        if (start < 0) continue;
        ++found;
        EXPECT_EQ(rs.starts[0], start);
        EXPECT_EQ(rs.ends[0], end);
    }
    EXPECT_GT(found, 1500);  // the cases do find matches, not only misses
}

}  // namespace
}  // namespace qe::test
