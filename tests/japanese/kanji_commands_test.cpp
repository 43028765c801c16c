// The commands that show and change the kanji code settings.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "japanese/kanji.h"
#include "japanese/kanji_commands.h"
#include "support/editor_fixture.h"

namespace qe::test {
namespace {

// Tests the kanji code commands in two ways: by typing C-x C-k and a letter, and by calling the
// command function through run with an argument or queued replies. Results are read from the
// editor's kanji state, the current buffer's own code, the mode line on screen row 22, the echo
// line and the listing buffer. Within one test the settings carry over from step to step, so the
// order of the checks matters.
constexpr const char* KANJI_PREFIX = "\x18\x0b";  // C-x C-k

class KanjiCommands : public testing::Test {
protected:
    // Declared before the two references, which are bound from it as the members are built in
    // order.
    EditorFixture f;
    Editor& ed = f.ed();
    KanjiState& k = ed.kanji;

    // Runs a command with the queued replies; returns its result.
    int run(CommandFn fn, const std::string& replies, int flags = 0, int count = 1) {
        // Queued before the call because the command reads its replies while it runs.
        f.queue(replies);
        int s = fn(ed, flags, count);
        f.type("");
        return s;
    }
    // The mode line shows three letters after the bracket at index 42: the buffer's file code at
    // 43, the input code at 44 and the display code at 45.
    char buffer_letter() { return f.row(22)[43]; }
};

TEST_F(KanjiCommands, Cycles) {
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        f.type(std::string(KANJI_PREFIX) + "F");
        seen += KANJI_LETTERS[k.default_fileio_code];
    }
    // The default starts as NIL, so five steps give no conversion, Shift-JIS, JIS, EUC and then
    // NIL again.
    EXPECT_EQ(seen, "NSJE-");

    seen.clear();
    for (int i = 0; i < 5; ++i) {
        f.type(std::string(KANJI_PREFIX) + "f");
        seen += buffer_letter();
    }
    EXPECT_EQ(seen, "NSJE-");

    f.type(std::string(KANJI_PREFIX) + "i");
    EXPECT_EQ(k.input_code, KANJI_NOCONV);
    EXPECT_EQ(f.row(22).substr(42, 5), "(-NE:");
    // Input cycles through four codes without NIL: one step from EUC gave no conversion, and three
    // more pass Shift-JIS and JIS back to EUC.
    for (int i = 0; i < 3; ++i) f.type(std::string(KANJI_PREFIX) + "i");
    EXPECT_EQ(k.input_code, KANJI_EUC);
    k.input_code = KANJI_NIL;
    f.type(std::string(KANJI_PREFIX) + "i");
    // An input code of NIL is left alone by the cycle, and the bell check at the end shows that
    // this is no error.
    EXPECT_EQ(k.input_code, KANJI_NIL);

    f.type(std::string(KANJI_PREFIX) + "d");
    EXPECT_EQ(k.display_code, KANJI_NOCONV);
    EXPECT_EQ(f.row(22).substr(42, 5), "(--N:");  // input still NIL
    EXPECT_EQ(f.bells(), 0);
}

TEST_F(KanjiCommands, CodePromptAndArguments) {
    // An argument is checked against the command's own range.
    EXPECT_EQ(run(set_kanji_input_code, "", arg::DIGITS, 0), FALSE);
    EXPECT_EQ(k.input_code, KANJI_EUC);
    // Codes are given by number: 2 is JIS here, and further on 0 is no conversion, 1 Shift-JIS, 5
    // T and 6 UTF-8.
    EXPECT_EQ(run(set_kanji_input_code, "", arg::DIGITS, 2), TRUE);
    EXPECT_EQ(k.input_code, KANJI_JIS);
    // The prompt takes 0 and the names.
    EXPECT_EQ(run(set_kanji_input_code, "0\r"), TRUE);
    EXPECT_EQ(k.input_code, KANJI_NOCONV);
    EXPECT_EQ(run(set_kanji_input_code, "shift-jis\r"), TRUE);
    EXPECT_EQ(k.input_code, KANJI_SJIS);
    // One more try after a reply that is not accepted, then failure.
    EXPECT_EQ(run(set_kanji_input_code, "JIS \rEUC\r"), TRUE);
    EXPECT_EQ(k.input_code, KANJI_EUC);
    // T belongs to the expected code and isn't accepted for input, by name or as 5. Both tries are
    // used up and the code stays EUC.
    EXPECT_EQ(run(set_kanji_input_code, "T\r5\r"), FALSE);
    EXPECT_EQ(k.input_code, KANJI_EUC);
    EXPECT_EQ(run(set_kanji_input_code, "\x07"), ABORT);
    // An empty reply fails too, while C-g above gives ABORT, so callers can tell the two apart.
    EXPECT_EQ(run(set_kanji_input_code, "\r"), FALSE);

    EXPECT_EQ(run(set_kanji_expected_code, "", arg::DIGITS, 5), TRUE);
    EXPECT_EQ(k.expected_code, KANJI_T);
    EXPECT_EQ(run(set_kanji_expected_code, "nil\r"), TRUE);
    EXPECT_EQ(k.expected_code, KANJI_NIL);
    EXPECT_EQ(run(set_kanji_expected_code, "t\r"), TRUE);
    EXPECT_EQ(k.expected_code, KANJI_T);
    EXPECT_EQ(run(set_kanji_expected_code, "", arg::DIGITS, 0), FALSE);

    // The default file code takes 0 as an argument but not 5, the reverse of the expected code
    // above.
    EXPECT_EQ(run(set_default_fileio_code, "", arg::DIGITS, 0), TRUE);
    EXPECT_EQ(k.default_fileio_code, KANJI_NOCONV);
    EXPECT_EQ(run(set_default_fileio_code, "", arg::DIGITS, 5), FALSE);

    EXPECT_EQ(run(set_kanji_fileio_code, "", arg::DIGITS, 0), FALSE);
    EXPECT_EQ(run(set_kanji_fileio_code, "JIS\r"), TRUE);
    EXPECT_EQ(buffer_letter(), 'J');

    EXPECT_EQ(run(set_kanji_display_code, "1\r"), TRUE);
    EXPECT_EQ(k.display_code, KANJI_SJIS);
}

// Every code setting takes UTF-8 by argument and by reply; the cycles
// leave it for their first code.
TEST_F(KanjiCommands, Utf8ForTheTerminal) {
    EXPECT_EQ(run(set_kanji_display_code, "", arg::DIGITS, 6), TRUE);
    EXPECT_EQ(k.display_code, KANJI_UTF8);
    EXPECT_EQ(run(set_kanji_input_code, "utf-8\r"), TRUE);
    EXPECT_EQ(k.input_code, KANJI_UTF8);
    EXPECT_EQ(f.row(22).substr(42, 5), "(-UU:");
    // Moves the input code off UTF-8 first, so that the next reply of 6 has something to change.
    EXPECT_EQ(run(set_kanji_input_code, "1\r"), TRUE);
    EXPECT_EQ(run(set_kanji_input_code, "6\r"), TRUE);
    EXPECT_EQ(k.input_code, KANJI_UTF8);
    EXPECT_EQ(run(set_kanji_display_code, "UTF-8\r"), TRUE);
    // Letter case is free in names but the hyphen is not: utf8 and UTF8 are both turned down and
    // the earlier setting remains.
    EXPECT_EQ(run(set_kanji_display_code, "utf8\rUTF8\r"), FALSE);
    EXPECT_EQ(k.display_code, KANJI_UTF8);
    f.type(std::string(KANJI_PREFIX) + "c");
    EXPECT_EQ(f.echo_line(), "global: [FID=-UU]  local: [F=-]  expected: [E=T]");
    f.type(std::string(KANJI_PREFIX) + "C");
    std::string text = buffer_text(buffer_find(ed, "*Kanji Codes*", false));
    EXPECT_NE(text.find("\tkanji-display-code : UTF-8\n\tkanji-input-code : UTF-8\n"), std::string::npos) << text;
    f.type(std::string(KANJI_PREFIX) + "d");
    EXPECT_EQ(k.display_code, KANJI_NOCONV);
    f.type(std::string(KANJI_PREFIX) + "i");
    EXPECT_EQ(k.input_code, KANJI_NOCONV);
    // And for files.
    EXPECT_EQ(run(set_kanji_fileio_code, "", arg::DIGITS, 6), TRUE);
    // This command changes the current buffer's own code, not a field of the global state.
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_UTF8);
    EXPECT_EQ(run(set_kanji_expected_code, "utf-8\r"), TRUE);
    EXPECT_EQ(k.expected_code, KANJI_UTF8);
    EXPECT_EQ(run(set_default_fileio_code, "6\r"), TRUE);
    EXPECT_EQ(k.default_fileio_code, KANJI_UTF8);
    f.type(std::string(KANJI_PREFIX) + "f");
    EXPECT_EQ(ed.cb()->kanji_code, KANJI_NOCONV);
}

TEST_F(KanjiCommands, SelectCharacters) {
    EXPECT_EQ(run(set_to_kanji_display, "", arg::DIGITS, 66), TRUE);
    EXPECT_EQ(k.to_kanji_display, 'B');
    EXPECT_EQ(k.to_kanji_fileio, '@');
    // The argument is a character code. 66 is B and passes, but J, valid for the ASCII selects, is
    // refused for a kanji one.
    EXPECT_EQ(run(set_to_kanji_display, "", arg::DIGITS, 'J'), FALSE);
    EXPECT_EQ(run(set_to_kanji_fileio, "64\r"), TRUE);
    EXPECT_EQ(k.to_kanji_fileio, '@');
    // After x is refused, HJ is accepted and only its first character, H, is stored.
    EXPECT_EQ(run(set_to_ascii_fileio, "x\rHJ\r"), TRUE);
    EXPECT_EQ(k.to_ascii_fileio, 'H');
    EXPECT_EQ(run(set_to_ascii_display, "@\r@\r"), FALSE);
    // Two refused replies leave the old J in place.
    EXPECT_EQ(k.to_ascii_display, 'J');
    EXPECT_EQ(run(set_to_ascii_display, "", arg::DIGITS, 'B'), TRUE);
    EXPECT_EQ(k.to_ascii_display, 'B');
}

TEST_F(KanjiCommands, Listings) {
    f.type(std::string(KANJI_PREFIX) + "c");
    // The letters in FID stand in the order default file code, input code, display code; the
    // select groups further down put file before display.
    EXPECT_EQ(f.echo_line(), "global: [FID=-EE]  local: [F=-]  expected: [E=T]");
    f.type(std::string(KANJI_PREFIX) + "C");
    Buffer* list = buffer_find(ed, "*Kanji Codes*", false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(buffer_text(list),
              "* List of kanji-code related variables *\n"
              "Global variables:\n"
              "\tdefault-kanji-fileio-code : NIL\n"
              "\tkanji-expected-code : T\n"
              "\tkanji-display-code : EUC\n"
              "\tkanji-input-code : EUC\n"
              "\tambiguous-width : 1\n"
              "Buffer local variable:\n"
              "\tkanji-fileio-code : NIL");
    // The listing opens in the next window with its dot on the first line.
    EXPECT_EQ(ed.windows->next->buffer, list);
    EXPECT_EQ(ed.windows->next->dot_line, list->first_line());

    // With a JIS code in play the select characters are shown too.
    ed.cb()->kanji_code = KANJI_JIS;
    k.input_code = KANJI_SJIS;
    k.to_ascii_display = 'B';
    f.type(std::string(KANJI_PREFIX) + "c");
    EXPECT_EQ(f.echo_line(), "global: [FID=-SE]  local: [F=J]  expected: [E=T]  Ksel: [FD=@@]  Asel: [FD=JB]");
    f.type(std::string(KANJI_PREFIX) + "C");
    // Reads through the pointer found earlier, so the second listing has to refill the same buffer
    // rather than make another.
    std::string text = buffer_text(list);
    EXPECT_NE(text.find("\tkanji-input-code : Shift-JIS\n"
                        "\tto-kanji-fileio : 64 (@)\n"
                        "\tto-ascii-fileio : 74 (J)\n"
                        "\tto-kanji-display : 64 (@)\n"
                        "\tto-ascii-display : 66 (B)\n"
                        "\tambiguous-width : 1\n"
                        "Buffer local variable:\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace qe::test
