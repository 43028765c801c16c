#include "search/regex_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <new>
#include <vector>

#define ONIG_ESCAPE_REGEX_T_COLLISION
#include <oniguruma.h>

#include "codecs/chars.h"
#include "text/line.h"

namespace qe {

namespace {

constexpr int MAX_OPEN_GROUPS = 10;
constexpr int QUIT_STARTS = 64;  // starts tried backward between asking whether to quit

// Code points the characters are handed over as. ASCII stands for itself,
// but "_", which the library would take for a word character; a 2-byte
// character (a first byte and whatever byte follows it) is a letter of a
// block of ideographs, 256 to each first byte, in byte order; every other
// byte, and a first byte that ends the line, is in the private area.
// So the library's word characters are the letters, the digits and the
// 2-byte characters, as the editor's word rule wants.
constexpr uint32_t PAIR_BASE = 0x20000;
constexpr uint32_t LONE_BASE = 0xE000;

uint32_t single_code(int b) {
    if (b < 0x80 && b != '_') return static_cast<uint32_t>(b);
    return LONE_BASE + static_cast<uint32_t>(b);
}

uint32_t pair_code(int c1, int c2) { return PAIR_BASE + static_cast<uint32_t>((c1 - 0xa1) * 256 + c2); }

// One character of EUC text, bytes [at, at + len).
struct Char {
    int first;
    int second;  // -1 for a 1-byte character
    int len;
};

Char char_at(const unsigned char* p, int at, int n) {
    int b = p[at];
    if (chars::is_kanji(b) && at + 1 < n) return {b, p[at + 1], 2};
    return {b, -1, 1};
}

int fold(int b, bool case_fold) { return case_fold ? chars::to_upper(b) : b; }

uint32_t code_of(Char c, bool case_fold) {
    return c.second < 0 ? single_code(fold(c.first, case_fold)) : pair_code(c.first, c.second);
}

// Byte order of characters, as a key: a 1-byte character sorts before
// every 2-byte character with the same first byte.
int key_of(Char c) { return c.first * 257 + (c.second < 0 ? 0 : c.second + 1); }

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// The code points of the characters whose keys lie in [lo, hi].
void add_key_range(Ranges& out, int lo, int hi) {
    for (int b = 0; b < 256; ++b)
        if (b * 257 >= lo && b * 257 <= hi) out.emplace_back(single_code(b), single_code(b));
    for (int c1 = 0xa1; c1 <= 0xfe; ++c1) {
        int from = std::max(0, lo - c1 * 257 - 1);
        int to = std::min(255, hi - c1 * 257 - 1);
        if (from <= to) out.emplace_back(pair_code(c1, from), pair_code(c1, to));
    }
}

void put_code(std::string& out, uint32_t c) {
    if (c < 0x80 && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
        out += static_cast<char>(c);
        return;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\x{%X}", c);
    out += hex;
}

// Translates the editor's syntax (GNU's with every option off) into the
// library's, or gives the editor's message for a malformed expression.
class Translator {
public:
    Translator(const char* p, bool case_fold)
        : p_(reinterpret_cast<const unsigned char*>(p)), n_(static_cast<int>(std::char_traits<char>::length(p))),
          fold_(case_fold) {}

    const char* run(std::string& out) {
        std::vector<std::size_t> open;  // where each open group began in out
        std::vector<int> numbers;       // and its number
        int groups = 0;
        unsigned completed = 0;  // groups closed so far, by number
        std::size_t atom = NONE;
        bool start = true;  // at the start of the expression, a group or an alternative
        for (int i = 0; i < n_;) {
            Char c = char_at(p_, i, n_);
            i += c.len;
            bool was_start = start;
            start = false;
            if (c.second >= 0) {
                literal(out, c, atom);
                continue;
            }
            switch (c.first) {
            case '^':
                if (was_start) {
                    out += "\\A";
                    atom = NONE;
                } else {
                    literal(out, c, atom);
                }
                continue;
            case '$':
                if (i == n_ || (p_[i] == '\\' && i + 1 < n_ && (p_[i + 1] == ')' || p_[i + 1] == '|'))) {
                    out += "\\z";
                    atom = NONE;
                } else {
                    literal(out, c, atom);
                }
                continue;
            case '*':
            case '+':
            case '?':
                if (atom == NONE) {
                    literal(out, c, atom);
                } else {
                    out.insert(atom, "(?:");
                    out += ')';
                    out += static_cast<char>(c.first);
                }
                continue;
            case '.':
                atom = out.size();
                out += '.';
                continue;
            case '[': {
                atom = out.size();
                if (!bracket(out, i)) return "Premature end of regular expression";
                continue;
            }
            case '\\':
                break;
            default:
                literal(out, c, atom);
                continue;
            }
            if (i == n_) return "Invalid regular expression";
            Char e = char_at(p_, i, n_);
            i += e.len;
            if (e.second >= 0) {
                literal(out, e, atom);
                continue;
            }
            switch (e.first) {
            case '(':
                if (static_cast<int>(open.size()) >= MAX_OPEN_GROUPS) return "Nesting too deep";
                open.push_back(out.size());
                numbers.push_back(++groups);
                out += '(';
                atom = NONE;
                start = true;
                break;
            case ')':
                if (open.empty()) return "Unmatched \\)";
                out += ')';
                atom = open.back();
                if (numbers.back() < 32) completed |= 1u << numbers.back();
                open.pop_back();
                numbers.pop_back();
                break;
            case '|':
                out += '|';
                atom = NONE;
                start = true;
                break;
            case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
                int g = e.first - '0';
                if (!(completed & (1u << g))) return "Invalid regular expression";
                atom = out.size();
                out += "\\k<";
                out += static_cast<char>(e.first);
                out += '>';
                break;
            }
            case '`': out += "\\A"; atom = NONE; break;
            case '\'': out += "\\z"; atom = NONE; break;
            case 'b': out += "\\b"; atom = NONE; break;
            case 'B': out += "\\B"; atom = NONE; break;
            case '<': out += "\\b(?=\\w)"; atom = NONE; break;
            case '>': out += "\\b(?<=\\w)"; atom = NONE; break;
            case 'w': atom = out.size(); out += "\\w"; break;
            case 'W': atom = out.size(); out += "\\W"; break;
            default: literal(out, e, atom); break;
            }
        }
        if (!open.empty()) return "Unmatched \\(";
        return nullptr;
    }

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    void literal(std::string& out, Char c, std::size_t& atom) {
        atom = out.size();
        put_code(out, code_of(c, fold_));
    }

    Char folded(Char c) const { return c.second < 0 ? Char{fold(c.first, fold_), -1, 1} : c; }

    // A byte set from just after its "[": members and ranges of characters
    // by byte order; "]" first and "-" first or last are members, and a
    // backslash is itself. False when the set is not closed.
    bool bracket(std::string& out, int& i) {
        bool negate = i < n_ && p_[i] == '^';
        if (negate) ++i;
        Ranges ranges;
        bool first = true;
        for (;;) {
            if (i >= n_) return false;
            Char c = char_at(p_, i, n_);
            if (c.second < 0 && c.first == ']' && !first) {
                ++i;
                break;
            }
            first = false;
            i += c.len;
            c = folded(c);
            int lo = key_of(c);
            int hi = lo;
            if (i + 1 < n_ && p_[i] == '-' && p_[i + 1] != ']') {
                Char d = folded(char_at(p_, i + 1, n_));
                i += 1 + d.len;
                hi = key_of(d);
            }
            add_key_range(ranges, lo, hi);
        }
        std::sort(ranges.begin(), ranges.end());
        if (ranges.empty()) {
            out += negate ? "(?:.)" : "(?:[\\x{E000}])";  // nothing: a code no character has
            return true;
        }
        out += negate ? "[^" : "[";
        for (auto [lo, hi] : ranges) {
            put_code(out, lo);
            if (hi != lo) {
                out += '-';
                put_code(out, hi);
            }
        }
        out += ']';
        return true;
    }

    const unsigned char* p_;
    int n_;
    bool fold_;
};

const char* onig_message(int r) {
    switch (r) {
    case ONIGERR_MEMORY: return "Memory exhausted";
    case ONIGERR_PARSE_DEPTH_LIMIT_OVER:
    case ONIGERR_TOO_BIG_NUMBER:
    case ONIGERR_TOO_BIG_NUMBER_FOR_REPEAT_RANGE:
    case ONIGERR_TOO_BIG_WIDE_CHAR_VALUE: return "Regular expression too big";
    default: return "Invalid regular expression";
    }
}

}  // namespace

// The two compiled forms: `first` finds where the leftmost match starts;
// `longest`, the expression followed by a callout, runs at that start and
// backtracks through every way to match there, so that the callout sees
// each end and keeps the longest, with its groups.
struct RegexProgram {
    OnigRegex first = nullptr;
    OnigRegex longest = nullptr;
    OnigRegion* region = nullptr;
    OnigMatchParam* param = nullptr;
    std::vector<uint32_t> subject;  // the line searched, a code point per character
    std::vector<int> offsets;       // byte offset in the line of each character, and of its end

    // The longest match found at the start being tried: bytes of the
    // subject, -1 for none yet; and its groups.
    int best = -1;
    int groups = 0;
    int begins[REGEX_REGISTERS] = {};
    int ends[REGEX_REGISTERS] = {};

    ~RegexProgram() {
        if (first) onig_free(first);
        if (longest) onig_free(longest);
        if (region) onig_region_free(region, 1);
        if (param) onig_free_match_param(param);
    }
};

namespace {

// Each way the expression matches at the start ends here. A match up to
// the end of the subject cannot be beaten and ends the match; any other
// is kept if it is the longest yet, and the library backtracks for more.
int at_match_end(OnigCalloutArgs* args, void* user) {
    auto* prog = static_cast<RegexProgram*>(user);
    const OnigUChar* at = onig_get_current_by_callout_args(args);
    int len = static_cast<int>(at - onig_get_start_by_callout_args(args));
    if (len > prog->best) {
        prog->best = len;
        for (int g = 1; g <= prog->groups; ++g)
            if (onig_get_capture_range_in_callout(args, g, &prog->begins[g], &prog->ends[g]) != ONIG_NORMAL)
                prog->begins[g] = prog->ends[g] = ONIG_REGION_NOTPOS;
    }
    return at == onig_get_string_end_by_callout_args(args) ? ONIG_CALLOUT_SUCCESS : ONIG_CALLOUT_FAIL;
}

int compile_units(OnigRegex* re, const std::string& pattern) {
    std::vector<uint32_t> units(pattern.begin(), pattern.end());
    auto* from = reinterpret_cast<const OnigUChar*>(units.data());
    OnigErrorInfo info;
    return onig_new(re, from, from + units.size() * sizeof(uint32_t), ONIG_OPTION_CAPTURE_GROUP, ONIG_ENCODING_UTF32_LE,
                    ONIG_SYNTAX_ONIGURUMA, &info);
}

}  // namespace

RegexState::RegexState() = default;

RegexState::~RegexState() { delete program; }

const char* regex_compile(RegexState& rs, const char* pattern) {
    delete rs.program;
    rs.program = nullptr;
    std::string translated;
    if (const char* err = Translator(pattern, rs.case_fold).run(translated)) return err;

    OnigEncoding encodings[] = {ONIG_ENCODING_UTF32_LE};
    if (onig_initialize(encodings, 1) != ONIG_NORMAL) return "Memory exhausted";
    auto* prog = new (std::nothrow) RegexProgram;
    if (!prog) return "Memory exhausted";
    int r = compile_units(&prog->first, translated);
    if (r == ONIG_NORMAL) r = compile_units(&prog->longest, "(?:" + translated + ")(?{end})");
    if (r != ONIG_NORMAL) {
        delete prog;
        return onig_message(r);
    }
    prog->groups = std::min(onig_number_of_captures(prog->first), REGEX_REGISTERS - 1);
    prog->region = onig_region_new();
    prog->param = onig_new_match_param();
    if (!prog->region || !prog->param) {
        delete prog;
        return "Memory exhausted";
    }
    onig_initialize_match_param(prog->param);
    // Each entry of the match stack takes a few words.
    onig_set_match_stack_limit_size_of_match_param(prog->param,
                                                   static_cast<unsigned>(rs.stack_bytes / (4 * sizeof(void*))));
    onig_set_retry_limit_in_match_of_match_param(prog->param, rs.retry_limit);
    onig_set_retry_limit_in_search_of_match_param(prog->param, rs.retry_limit);
    onig_set_progress_callout_of_match_param(prog->param, at_match_end);
    onig_set_callout_user_data_of_match_param(prog->param, prog);
    rs.program = prog;
    return nullptr;
}

RegexMatch regex_search_line(RegexState& rs, const Line* lp, int start, int range,
                             const std::function<bool()>& quit) {
    RegexProgram* prog = rs.program;
    if (!prog) return RegexMatch::None;
    std::vector<uint32_t>& s = prog->subject;
    std::vector<int>& at = prog->offsets;
    s.clear();
    at.clear();
    for (int i = 0; i < lp->used();) {
        Char c = char_at(lp->text, i, lp->used());
        s.push_back(code_of(c, rs.case_fold));
        at.push_back(i);
        i += c.len;
    }
    at.push_back(lp->used());
    int chars = static_cast<int>(s.size());
    // Character indexes of the first and the last start to try: a byte
    // offset inside a character stands for that character going backward,
    // for the next one going forward.
    auto index_up = [&](int byte) { return static_cast<int>(std::lower_bound(at.begin(), at.end(), byte) - at.begin()); };
    auto index_down = [&](int byte) {
        return static_cast<int>(std::upper_bound(at.begin(), at.end(), byte) - at.begin()) - 1;
    };
    int first;
    int last;
    if (range >= 0) {
        first = index_up(start);
        last = index_down(start + range);
        if (first > last) return RegexMatch::None;
    } else {
        first = index_down(start);
        last = std::max(0, index_up(start + range));
        if (first < last) return RegexMatch::None;
    }
    first = std::clamp(first, 0, chars);
    last = std::clamp(last, 0, chars);
    const auto* base = reinterpret_cast<const OnigUChar*>(s.data());
    const OnigUChar* end = base + static_cast<std::size_t>(chars) * 4;
    // Forward, the library finds the leftmost start from `first` on (its
    // range bounds where a literal part of the match may lie, so it is
    // the subject's end); backward, each start is tried in turn.
    int r = ONIG_MISMATCH;
    if (range >= 0) {
        r = onig_search_with_param(prog->first, base, end, base + static_cast<std::size_t>(first) * 4, end,
                                   prog->region, ONIG_OPTION_NONE, prog->param);
        if (r > last * 4) r = ONIG_MISMATCH;
    } else {
        for (int i = first; i >= last && r == ONIG_MISMATCH; --i) {
            if ((first - i) % QUIT_STARTS == QUIT_STARTS - 1 && quit && quit()) return RegexMatch::Quit;
            const OnigUChar* from = base + static_cast<std::size_t>(i) * 4;
            r = onig_match_with_param(prog->first, base, end, from, prog->region, ONIG_OPTION_NONE, prog->param);
            if (r >= 0) r = i * 4;
        }
    }
    if (r == ONIG_MISMATCH) return RegexMatch::None;
    if (r < 0) return RegexMatch::TooBig;
    prog->best = -1;
    int len = onig_match_with_param(prog->longest, base, end, base + r, prog->region, ONIG_OPTION_NONE, prog->param);
    if (len == ONIG_MISMATCH) len = prog->best;
    else if (len < 0) return RegexMatch::TooBig;
    if (len < 0) return RegexMatch::None;
    auto offset = [&](int b) { return at[static_cast<std::size_t>(b / 4)]; };
    rs.starts[0] = offset(r);
    rs.ends[0] = offset(r + len);
    for (int g = 1; g < REGEX_REGISTERS; ++g) {
        bool set = g <= prog->groups && prog->begins[g] >= 0 && prog->ends[g] >= 0;
        rs.starts[g] = set ? offset(prog->begins[g]) : -1;
        rs.ends[g] = set ? offset(prog->ends[g]) : -1;
    }
    return RegexMatch::Found;
}

}  // namespace qe
