#include "japanese/kanji_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chars.h"
#include "core/editor.h"
#include "screen/echo.h"
#include "text/line.h"

namespace qe {

namespace {

constexpr int CODE_COUNT = KANJI_CODE_COUNT;
constexpr const char* kLongNames[CODE_COUNT] = {"No-conversion", "Shift-JIS", "JIS", "EUC", "NIL", "T", "UTF-8"};
constexpr const char* kUpperNames[CODE_COUNT] = {"NOCONV", "SHIFT-JIS", "JIS", "EUC", "NIL", "T", "UTF-8"};
constexpr const char* kLowerNames[CODE_COUNT] = {"noconv", "shift-jis", "jis", "euc", "nil", "t", "utf-8"};

constexpr int REPLY_SIZE = 80;

// The codes a set command takes: 0..4 at the prompt (0..5 for the expected
// code), from `lo` as an argument, and UTF-8 where `utf8` says so.
struct CodeRange {
    int limit;
    int lo;
    int hi;
    bool utf8;

    bool at_prompt(long c) const { return (c >= 0 && c < limit) || (utf8 && c == KANJI_UTF8); }
    bool as_argument(long c) const { return (c >= lo && c <= hi) || (utf8 && c == KANJI_UTF8); }
};

constexpr CodeRange FILE_CODES{KANJI_NIL + 1, KANJI_SJIS, KANJI_NIL, true};
constexpr CodeRange TERMINAL_CODES{KANJI_NIL + 1, KANJI_SJIS, KANJI_NIL, true};
constexpr CodeRange EXPECTED_CODES{KANJI_T + 1, KANJI_SJIS, KANJI_T, true};

// A reply that begins with a digit stands for its decimal value.
bool decimal_reply(const char* reply, long* value) {
    if (!chars::is_digit(static_cast<unsigned char>(reply[0]))) return false;
    *value = std::strtol(reply, nullptr, 10);
    return true;
}

// The code prompt: the number or a reply name of one of the codes taken.
// One more try after a reply that is not accepted.
int read_code(Editor& ed, CodeRange codes, int* code) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        char reply[REPLY_SIZE];
        int s = echo_read(ed, "Kanji Code System : ", reply, sizeof reply);
        if (s != TRUE) return s;
        long value;
        if (decimal_reply(reply, &value)) {
            if (codes.at_prompt(value)) {
                *code = static_cast<int>(value);
                return TRUE;
            }
            continue;
        }
        for (int c = 0; c < CODE_COUNT; ++c) {
            if (!codes.at_prompt(c)) continue;
            if (std::strcmp(reply, kUpperNames[c]) == 0 || std::strcmp(reply, kLowerNames[c]) == 0) {
                *code = c;
                return TRUE;
            }
        }
    }
    return FALSE;
}

// A new code from the argument or the prompt.
int new_code(Editor& ed, int flags, int count, CodeRange codes, int* code) {
    if (!(flags & arg::ANY)) return read_code(ed, codes, code);
    if (!codes.as_argument(count)) return FALSE;
    *code = count;
    return TRUE;
}

enum class Select { Kanji, Ascii };

bool select_accepted(Select which, long c) {
    return which == Select::Kanji ? jis_kanji_final(c) : jis_ascii_final(c);
}

int read_select(Editor& ed, Select which, int* c) {
    const char* prompt = which == Select::Kanji ? "KANJI Select Char [@B] : " : "ASCII Select Char [BHJ] : ";
    for (int attempt = 0; attempt < 2; ++attempt) {
        char reply[REPLY_SIZE];
        int s = echo_read(ed, prompt, reply, sizeof reply);
        if (s != TRUE) return s;
        long value;
        if (!decimal_reply(reply, &value)) value = static_cast<unsigned char>(reply[0]);
        if (select_accepted(which, value)) {
            *c = static_cast<int>(value);
            return TRUE;
        }
    }
    return FALSE;
}

int set_select(Editor& ed, int flags, int count, Select which, int& field) {
    int c;
    if (flags & arg::ANY) {
        if (!select_accepted(which, count)) return FALSE;
        c = count;
    } else {
        int s = read_select(ed, which, &c);
        if (s != TRUE) return s;
    }
    field = c;
    return TRUE;
}

// NIL -> No-conversion -> Shift-JIS -> JIS -> EUC -> NIL. UTF-8 is no
// step of the cycles: from it they start again at No-conversion.
int next_file_code(int code) { return code == KANJI_NIL || code == KANJI_UTF8 ? KANJI_NOCONV : code + 1; }
// No-conversion -> Shift-JIS -> JIS -> EUC -> No-conversion; NIL stays.
int next_terminal_code(int code) {
    if (code == KANJI_UTF8) return KANJI_NOCONV;
    return code == KANJI_NIL ? code : (code + 1) % KANJI_NIL;
}

bool shows_select_characters(const Editor& ed) {
    const KanjiState& k = ed.kanji;
    return ed.cb()->kanji_code == KANJI_JIS || k.default_fileio_code == KANJI_JIS || k.display_code == KANJI_JIS;
}

}  // namespace

const char* kanji_long_name(int code) { return code >= 0 && code < CODE_COUNT ? kLongNames[code] : "?"; }

int change_default_fileio_code(Editor& ed, int, int) {
    ed.kanji.default_fileio_code = next_file_code(ed.kanji.default_fileio_code);
    return TRUE;
}

int set_default_fileio_code(Editor& ed, int flags, int count) {
    int code;
    int s = new_code(ed, flags, count, {KANJI_NIL + 1, KANJI_NOCONV, KANJI_NIL, true}, &code);
    if (s == TRUE) ed.kanji.default_fileio_code = code;
    return s;
}

int change_fileio_code(Editor& ed, int, int) {
    Buffer* bp = ed.cb();
    bp->kanji_code = static_cast<int8_t>(next_file_code(bp->kanji_code));
    bp->kanji_code_default = false;
    mark_mode_lines(ed, bp);
    return TRUE;
}

int set_kanji_fileio_code(Editor& ed, int flags, int count) {
    int code;
    int s = new_code(ed, flags, count, FILE_CODES, &code);
    if (s != TRUE) return s;
    ed.cb()->kanji_code = static_cast<int8_t>(code);
    ed.cb()->kanji_code_default = false;
    mark_mode_lines(ed, ed.cb());
    return TRUE;
}

int set_kanji_expected_code(Editor& ed, int flags, int count) {
    int code;
    int s = new_code(ed, flags, count, EXPECTED_CODES, &code);
    if (s == TRUE) ed.kanji.expected_code = code;
    return s;
}

int change_input_code(Editor& ed, int, int) {
    ed.kanji.input_code = next_terminal_code(ed.kanji.input_code);
    mark_mode_lines(ed, nullptr);
    return TRUE;
}

int set_kanji_input_code(Editor& ed, int flags, int count) {
    int code;
    int s = new_code(ed, flags, count, TERMINAL_CODES, &code);
    if (s != TRUE) return s;
    ed.kanji.input_code = code;
    mark_mode_lines(ed, nullptr);
    return TRUE;
}

int change_display_code(Editor& ed, int, int) {
    ed.kanji.display_code = next_terminal_code(ed.kanji.display_code);
    ed.display.full_redraw = true;
    return TRUE;
}

int set_kanji_display_code(Editor& ed, int flags, int count) {
    int code;
    int s = new_code(ed, flags, count, TERMINAL_CODES, &code);
    if (s != TRUE) return s;
    ed.kanji.display_code = code;
    ed.display.full_redraw = true;
    return TRUE;
}

namespace {

// The file select characters are global, and also replace the one the
// current buffer's file recorded, so that its next save uses what was asked.
int set_file_select(Editor& ed, int flags, int count, Select kind, int& global, char& recorded) {
    int s = set_select(ed, flags, count, kind, global);
    if (s == TRUE && recorded) recorded = static_cast<char>(global);
    return s;
}

}  // namespace

int set_to_kanji_fileio(Editor& ed, int flags, int count) {
    return set_file_select(ed, flags, count, Select::Kanji, ed.kanji.to_kanji_fileio, ed.cb()->jis_kanji_final);
}

int set_to_ascii_fileio(Editor& ed, int flags, int count) {
    return set_file_select(ed, flags, count, Select::Ascii, ed.kanji.to_ascii_fileio, ed.cb()->jis_ascii_final);
}

int set_to_kanji_display(Editor& ed, int flags, int count) {
    return set_select(ed, flags, count, Select::Kanji, ed.kanji.to_kanji_display);
}

int set_to_ascii_display(Editor& ed, int flags, int count) {
    return set_select(ed, flags, count, Select::Ascii, ed.kanji.to_ascii_display);
}

int list_kanji_codes(Editor& ed, int, int) {
    Buffer* bp = buffer_find(ed, "*Kanji Codes*", true);
    if (!bp || buffer_clear(ed, bp) != TRUE) return FALSE;
    bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    const KanjiState& k = ed.kanji;
    char line[96];
    bool ok = true;
    auto add = [&](const char* fmt, auto... values) {
        std::snprintf(line, sizeof line, fmt, values...);
        ok = ok && buffer_append_line(ed, bp, line) == TRUE;
    };
    add("%s", "* List of kanji-code related variables *");
    add("%s", "Global variables:");
    add("\tdefault-kanji-fileio-code : %s", kanji_long_name(k.default_fileio_code));
    add("\tkanji-expected-code : %s", kanji_long_name(k.expected_code));
    add("\tkanji-display-code : %s", kanji_long_name(k.display_code));
    add("\tkanji-input-code : %s", kanji_long_name(k.input_code));
    if (shows_select_characters(ed)) {
        add("\tto-kanji-fileio : %d (%c)", k.to_kanji_fileio, k.to_kanji_fileio);
        add("\tto-ascii-fileio : %d (%c)", k.to_ascii_fileio, k.to_ascii_fileio);
        add("\tto-kanji-display : %d (%c)", k.to_kanji_display, k.to_kanji_display);
        add("\tto-ascii-display : %d (%c)", k.to_ascii_display, k.to_ascii_display);
    }
    add("\tambiguous-width : %d", ed.display.ambiguous_width);
    add("%s", "Buffer local variable:");
    const Buffer* cb = ed.cb();
    add("\tkanji-fileio-code : %s", kanji_long_name(cb->kanji_code));
    // The escapes the visited file uses, where a save writes them instead.
    if (cb->jis_kanji_final && cb->jis_kanji_final != k.to_kanji_fileio)
        add("\tto-kanji-fileio : %d (%c)", cb->jis_kanji_final, cb->jis_kanji_final);
    if (cb->jis_ascii_final && cb->jis_ascii_final != k.to_ascii_fileio)
        add("\tto-ascii-fileio : %d (%c)", cb->jis_ascii_final, cb->jis_ascii_final);
    if (!ok) return FALSE;
    return show_listing(ed, bp);
}

int list_kanji_codes_briefly(Editor& ed, int, int) {
    const KanjiState& k = ed.kanji;
    char text[128];
    int n = std::snprintf(text, sizeof text, "global: [FID=%c%c%c]  local: [F=%c]  expected: [E=%c]",
                          kanji_letter(k.default_fileio_code), kanji_letter(k.input_code),
                          kanji_letter(k.display_code), kanji_letter(ed.cb()->kanji_code),
                          kanji_letter(k.expected_code));
    if (shows_select_characters(ed))
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "  Ksel: [FD=%c%c]  Asel: [FD=%c%c]",
                      k.to_kanji_fileio, k.to_kanji_display, k.to_ascii_fileio, k.to_ascii_display);
    echo_print(ed, "%s", text);
    return TRUE;
}

}  // namespace qe
