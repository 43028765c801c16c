// Filling never loses or reorders text: over random paragraphs of English
// words, Japanese characters (many from the kinsoku lists), spaces and
// tabs, with fill columns 1 to 80, random fill prefixes and edited kinsoku
// lists, the text of a filled paragraph holds the same words and 2-byte
// characters in the same order, and nothing outside it changes; no line
// is left empty, of the prefix alone or ending in a space; and a paragraph
// without a word character (a rule) leaves the whole text as it was.
#include <gtest/gtest.h>

#include <random>

#include "commands/command_test_util.h"
#include "japanese/fill_test_util.h"
#include "japanese/kinsoku.h"

namespace qe::test {
namespace {

class Paragraphs {
public:
    explicit Paragraphs(unsigned seed) : rng_(seed) {
        for (const char* c : {"あ", "い", "漢", "字", "カ", "ナ", "、", "。", "」", "）", "っ", "ャ", "ー", "「",
                              "（", "『", "°", "℃", "＠"})
            japanese_.push_back(euc(c));
    }

    int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::string word() {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
        static const char kMarks[] = ".,!?()[]'-";
        std::string w;
        if (below(6) == 0) w += kMarks[below(10)];
        for (int n = 1 + below(9); n > 0; --n) w += kLetters[below(26)];
        if (below(3) == 0) w += kMarks[below(10)];
        return w;
    }

    std::string japanese() {
        std::string run;
        for (int n = 1 + below(8); n > 0; --n) run += japanese_[static_cast<std::size_t>(below(19))];
        if (below(4) == 0) run += word();  // English straight after Japanese
        return run;
    }

    std::string blanks() {
        std::string b;
        for (int n = 1 + below(3); n > 0; --n) b += below(4) == 0 ? '\t' : ' ';
        return b;
    }

    // Lines of one paragraph, each beginning with the prefix and a token.
    std::vector<std::string> paragraph(const std::string& prefix) {
        std::vector<std::string> lines;
        for (int l = 1 + below(8); l > 0; --l) {
            std::string line = prefix;
            for (int t = 1 + below(7); t > 0; --t) {
                line += below(2) ? word() : japanese();
                if (t > 1 || below(4) == 0) line += blanks();
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Lines of punctuation only, a rule of dashes and the like.
    std::vector<std::string> wordless(const std::string& prefix) {
        static const char kMarks[] = "-=*+.,!?()[]";
        std::vector<std::string> lines;
        for (int l = 1 + below(3); l > 0; --l) {
            std::string line = prefix;
            for (int n = 1 + below(12); n > 0; --n) line += below(5) == 0 ? ' ' : kMarks[below(12)];
            if (line.size() > prefix.size() && line[prefix.size()] == ' ') line[prefix.size()] = '-';
            lines.push_back(line);
        }
        return lines;
    }

    // Takes some entries out of the kinsoku lists and puts others in.
    void edit_lists(KinsokuState& k) {
        for (int n = below(10); n > 0 && k.bol_count > 0; --n)
            k.bol_count -= kinsoku_list_remove(k.bol, k.bol[below(k.bol_count)], k.bol_count);
        for (int n = below(4); n > 0 && k.bol_count < KINSOKU_BOL_MAX; --n)
            k.bol_count += kinsoku_list_insert(k.bol, static_cast<unsigned>('a' + below(26)), k.bol_count);
        for (int n = below(4); n > 0 && k.eol_count < KINSOKU_EOL_MAX; --n)
            k.eol_count += kinsoku_list_insert(k.eol, 0xA4A2u + static_cast<unsigned>(2 * below(8)), k.eol_count);
    }

private:
    std::mt19937 rng_;
    std::vector<std::string> japanese_;
};

std::string strip_prefix(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

// The text of the lines without their prefixes, as its non-blank bytes and
// as its 1-byte words: the runs of 1-byte characters between blanks, line
// ends and 2-byte characters.
struct Content {
    std::string bytes;
    std::vector<std::string> words;
};

Content content(const std::vector<std::string>& lines, const std::string& prefix) {
    Content c;
    for (const std::string& full : lines) {
        std::string line = strip_prefix(full, prefix);
        std::string word;
        auto end_word = [&] {
            if (!word.empty()) c.words.push_back(word);
            word.clear();
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            unsigned char ch = static_cast<unsigned char>(line[i]);
            if (ch == ' ' || ch == '\t') {
                end_word();
            } else if (ch >= 0xA1 && ch <= 0xFE && i + 1 < line.size()) {
                end_word();
                c.bytes += line.substr(i, 2);
                ++i;
            } else {
                word += static_cast<char>(ch);
                c.bytes += static_cast<char>(ch);
            }
        }
        end_word();
    }
    return c;
}

TEST(FillProperty, FilledParagraphsKeepTheirWordsInOrder) {
    const char* prefixes[] = {"", "> ", "# ", ";;"};
    for (unsigned seed = 1; seed <= 480; ++seed) {
        Paragraphs gen(seed);
        EditorFixture f;
        int column = 1 + static_cast<int>(seed % 80);
        std::string prefix = prefixes[gen.below(4)];
        set_fill(f.ed(), column, prefix);
        if (gen.below(3) == 0) gen.edit_lists(f.ed().kinsoku);
        // Every seventh paragraph has no word to fill: nothing changes.
        bool words = seed % 7 != 0;
        std::vector<std::string> para = words ? gen.paragraph(prefix) : gen.wordless(prefix);
        // Every fifth paragraph ends the buffer.
        bool tail = seed % 5 != 0;
        std::string text = "before\n";
        for (const std::string& l : para) text += "\n" + l;
        if (tail) text += "\n\nafter words to fill";
        f.set_text(text);
        set_dot(f.ed(), 2 + gen.below(static_cast<int>(para.size())), 0);
        f.type("\x1bq");
        if (!words) {
            EXPECT_EQ(f.text(), text) << "seed " << seed;
            continue;
        }

        std::vector<std::string> out = buffer_lines(f.ed().cb());
        SCOPED_TRACE("seed " + std::to_string(seed) + " column " + std::to_string(column) + "\n" + utf8(text) +
                     "\n---\n" + utf8(f.text()));
        std::size_t after_lines = tail ? 2 : 0;
        ASSERT_GE(out.size(), 3 + after_lines);
        EXPECT_EQ(out[0], "before");
        EXPECT_EQ(out[1], "");
        if (tail) {
            EXPECT_EQ(out[out.size() - 2], "");
            EXPECT_EQ(out.back(), "after words to fill");
        } else {
            EXPECT_NE(out.back(), "");  // no line is added after the last paragraph
        }
        std::vector<std::string> filled(out.begin() + 2, out.end() - static_cast<long>(after_lines));
        Content before = content(para, prefix);
        Content after = content(filled, prefix);
        EXPECT_EQ(after.bytes, before.bytes);
        EXPECT_EQ(after.words, before.words);
        for (std::size_t i = 1; i < filled.size(); ++i)
            EXPECT_EQ(filled[i].compare(0, prefix.size(), prefix), 0) << "line " << i;
        // No line is made empty or of the prefix alone (a long first word
        // stays where it is), and none ends in a space.
        for (std::size_t i = 0; i < filled.size(); ++i) {
            std::string bare = filled[i].substr(0, filled[i].find_last_not_of(" \t") + 1);
            EXPECT_NE(bare, prefix.substr(0, prefix.find_last_not_of(' ') + 1)) << "line " << i;
            EXPECT_FALSE(!filled[i].empty() && filled[i].back() == ' ') << "line " << i;
        }
        EXPECT_EQ(f.bells(), 0);
    }
}

}  // namespace
}  // namespace qe::test
