// Character classes of EUC text and the rule by which the word commands
// group Japanese characters into words.
#pragma once

namespace qe {

struct Editor;

// Classes of kanji_char_class.
namespace kclass {
inline constexpr int NONE = 0;
inline constexpr int ASCII = 1;
inline constexpr int SYMBOL = 2;
inline constexpr int ALNUM = 3;  // full-width letters and digits
inline constexpr int HIRAGANA = 4;
inline constexpr int KATAKANA = 5;
inline constexpr int GREEK = 6;
inline constexpr int CYRILLIC = 7;
inline constexpr int KANJI = 8;
}  // namespace kclass

// The word being walked: the class it started with (changed by the
// hiragana rule) and the direction of the walk.
struct KanjiWordState {
    int word_class = kclass::NONE;
    int direction = 1;  // 1 forward, anything else backward
};

int kanji_char_class(int b1, int b2);
bool kanji_is_word_char(int b1, int b2);
// The class of the character at the dot (a line end counts as ASCII).
int kanji_class_at_dot(const Editor& ed);
// Whether the byte at the dot is a byte of a 2-byte character.
bool kanji_byte_at_dot(const Editor& ed);
// Starts a word at the dot, walking forward (1) or backward (other values).
void kanji_word_begin(Editor& ed, int direction);
// Whether the character at the dot belongs to the word begun last. Going
// forward a word takes in the hiragana that follow it; going backward a
// run of hiragana takes in the run of one other class before it.
bool kanji_word_continues(Editor& ed);

}  // namespace qe
