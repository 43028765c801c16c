#include "japanese/kanji_commands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codecs/chars.h"
#include "core/buffers.h"
#include "core/editor.h"
#include "core/reply.h"
#include "core/setting_commands.h"
#include "core/window_layout.h"
#include "display/echo.h"
#include "japanese/kanji.h"
#include "text/line.h"

namespace qe {

namespace {

constexpr int REPLY_SIZE = 80;

// The codes a set command takes, from the table of codes: at the prompt
// every code the settings can hold (and T for the expected code), as an
// argument the same from `lo` on; and the step of its change- command,
// where it has one.
struct CodeRange {
    bool detect = false;  // T, for the expected code
    int lo = 0;
    int (*next)(int code) = nullptr;

    bool at_prompt(long c) const {
        const KanjiCodeRow* r = kanji_code_row(c);
        return r && (r->settable || (detect && r->code == KANJI_T));
    }
    bool as_argument(long c) const { return c >= lo && at_prompt(c); }
};

// The cycle of the codes' table: NIL -> No-conversion -> Shift-JIS -> JIS
// -> EUC -> NIL; a code out of it starts again where its row says.
int next_file_code(int code) { return output_row(code).cycle_next; }
// The same without NIL: EUC -> No-conversion, and NIL stays.
int next_terminal_code(int code) {
    if (code == KANJI_NIL) return code;
    int next = output_row(code).cycle_next;
    return next == KANJI_NIL ? KANJI_NOCONV : next;
}

constexpr CodeRange DEFAULT_FILE_CODES{.lo = KANJI_NOCONV, .next = next_file_code};
constexpr CodeRange FILE_CODES{.lo = KANJI_SJIS, .next = next_file_code};
constexpr CodeRange TERMINAL_CODES{.lo = KANJI_SJIS, .next = next_terminal_code};
constexpr CodeRange EXPECTED_CODES{.detect = true, .lo = KANJI_SJIS};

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
        int c = kanji_code_named(reply);
        if (codes.at_prompt(c)) {
            *code = c;
            return TRUE;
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

enum class KanjiKind {
    Code,         // a kanji code, by number or reply name
    KanjiSelect,  // the final character of the escape that selects kanji
    AsciiSelect,  // the final character of the escape that selects ASCII
    Cells,        // the cells a character takes on the terminal: 1 or 2
};

bool select_accepted(KanjiKind which, long c) {
    return which == KanjiKind::KanjiSelect ? jis_kanji_final(c) : jis_ascii_final(c);
}

int read_select(Editor& ed, KanjiKind which, int* c) {
    const char* prompt = which == KanjiKind::KanjiSelect ? "KANJI Select Char [@B] : " : "ASCII Select Char [BHJ] : ";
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

// A new select character from the argument or the prompt.
int new_select(Editor& ed, int flags, int count, KanjiKind which, int* c) {
    if (!(flags & arg::ANY)) return read_select(ed, which, c);
    if (!select_accepted(which, count)) return FALSE;
    *c = count;
    return TRUE;
}

// A count of cells, 1 or 2, from the argument or the reply to "<name> (1 or
// 2): "; anything else is refused with a message.
int new_cells(Editor& ed, int flags, int count, const char* name, int* cells) {
    int n = count;
    if (!(flags & arg::ANY)) {
        char reply[16];
        int s = echo_read(ed, "%s (1 or 2): ", reply, sizeof reply, name);
        if (s != TRUE) return s;
        n = (reply[0] == '1' || reply[0] == '2') && reply[1] == '\0' ? reply[0] - '0' : 0;
    }
    if (n != 1 && n != 2) {
        echo_print(ed, "%s must be 1 or 2", name);
        return FALSE;
    }
    *cells = n;
    return TRUE;
}

bool shows_select_characters(const Editor& ed) {
    const KanjiState& k = ed.kanji;
    auto shifts = [](int code) { return output_row(code).shifts; };
    return shifts(ed.cb()->kanji_code) || shifts(k.default_fileio_code) || shifts(k.display_code);
}

// What the screen shows again after a change.
enum class Redraw { Nothing, BufferModeLines, AllModeLines, Everything };

// One kanji setting: its set- command (the variable is named without "set-"
// unless `name` says otherwise) and its change- command where it has one,
// the field it sets, what it takes and what the screen shows again after it.
struct KanjiSetting {
    const char* command;
    const char* name = nullptr;
    const char* change = nullptr;
    KanjiKind kind = KanjiKind::Code;
    // The field: of the kanji settings, else of the display, else (both
    // null) the current buffer's own file code.
    int KanjiState::*field = nullptr;
    int DisplayState::*display_field = nullptr;
    const char* prompt = nullptr;  // what a count of cells is asked as
    CodeRange codes{};
    Redraw redraw = Redraw::Nothing;
    // The select character the current buffer's file used, replaced too so
    // that its next save uses what was asked.
    char Buffer::*recorded = nullptr;

    const char* variable() const { return name ? name : set_variable(command); }
    bool global() const { return field || display_field; }
};

// In the order of the listing: the global settings, then the buffer's own.
constexpr KanjiSetting kSettings[] = {
    {.command = "set-default-fileio-code", .name = "default-kanji-fileio-code", .change = "change-default-fileio-code",
     .field = &KanjiState::default_fileio_code, .codes = DEFAULT_FILE_CODES},
    {.command = "set-kanji-expected-code", .field = &KanjiState::expected_code, .codes = EXPECTED_CODES},
    {.command = "set-kanji-display-code", .change = "change-display-code", .field = &KanjiState::display_code,
     .codes = TERMINAL_CODES, .redraw = Redraw::Everything},
    {.command = "set-kanji-input-code", .change = "change-input-code", .field = &KanjiState::input_code,
     .codes = TERMINAL_CODES, .redraw = Redraw::AllModeLines},
    {.command = "set-to-kanji-fileio", .kind = KanjiKind::KanjiSelect, .field = &KanjiState::to_kanji_fileio,
     .recorded = &Buffer::jis_kanji_final},
    {.command = "set-to-ascii-fileio", .kind = KanjiKind::AsciiSelect, .field = &KanjiState::to_ascii_fileio,
     .recorded = &Buffer::jis_ascii_final},
    {.command = "set-to-kanji-display", .kind = KanjiKind::KanjiSelect, .field = &KanjiState::to_kanji_display},
    {.command = "set-to-ascii-display", .kind = KanjiKind::AsciiSelect, .field = &KanjiState::to_ascii_display},
    // A UTF-8 terminal set up for Japanese often draws the East Asian
    // Ambiguous characters two cells wide; the display then sends them
    // without the space that keeps a one-cell character in its two cells.
    {.command = "set-ambiguous-width", .kind = KanjiKind::Cells, .display_field = &DisplayState::ambiguous_width,
     .prompt = "Ambiguous width", .redraw = Redraw::Everything},
    {.command = "set-kanji-fileio-code", .change = "change-fileio-code", .codes = FILE_CODES,
     .redraw = Redraw::BufferModeLines},
};

static_assert(std::all_of(std::begin(kSettings), std::end(kSettings),
                          [](const KanjiSetting& s) { return !s.change || s.codes.next; }),
              "a change- command steps through its codes");

int value_of(const Editor& ed, const KanjiSetting& s) {
    if (s.field) return ed.kanji.*s.field;
    if (s.display_field) return ed.display.*s.display_field;
    return ed.cb()->kanji_code;
}

void store(Editor& ed, const KanjiSetting& s, int value) {
    Buffer* bp = ed.cb();
    if (s.field) {
        ed.kanji.*s.field = value;
        if (s.recorded && bp->*s.recorded) bp->*s.recorded = static_cast<char>(value);
    } else if (s.display_field) {
        ed.display.*s.display_field = value;
    } else {
        bp->kanji_code = static_cast<int8_t>(value);
        bp->kanji_code_default = false;
    }
    switch (s.redraw) {
    case Redraw::Nothing: break;
    case Redraw::BufferModeLines: mark_mode_lines(ed, bp); break;
    case Redraw::AllModeLines: mark_mode_lines(ed, nullptr); break;
    case Redraw::Everything: ed.display.full_redraw = true; break;
    }
}

int set_kanji_setting(Editor& ed, const KanjiSetting& s, int flags, int count) {
    int value;
    int r = s.kind == KanjiKind::Code    ? new_code(ed, flags, count, s.codes, &value)
            : s.kind == KanjiKind::Cells ? new_cells(ed, flags, count, s.prompt, &value)
                                         : new_select(ed, flags, count, s.kind, &value);
    if (r == TRUE) store(ed, s, value);
    return r;
}

int change_kanji_setting(Editor& ed, const KanjiSetting& s, int, int) {
    store(ed, s, s.codes.next(value_of(ed, s)));
    return TRUE;
}

constexpr auto kSetCommands = setting_commands<kSettings, set_kanji_setting, &KanjiSetting::command>();
constexpr auto kChangeCommands = setting_commands<kSettings, change_kanji_setting, &KanjiSetting::change>();
constexpr auto kCommands = [] {
    std::array<CommandRow, kSetCommands.size() + kChangeCommands.size()> all{};
    std::copy(kChangeCommands.begin(), kChangeCommands.end(),
              std::copy(kSetCommands.begin(), kSetCommands.end(), all.begin()));
    return all;
}();

}  // namespace

std::span<const CommandRow> kanji_setting_commands() { return kCommands; }

constinit const CommandFn set_default_fileio_code = command_in(kSetCommands, "set-default-fileio-code");
constinit const CommandFn set_kanji_fileio_code = command_in(kSetCommands, "set-kanji-fileio-code");
constinit const CommandFn set_kanji_expected_code = command_in(kSetCommands, "set-kanji-expected-code");
constinit const CommandFn set_kanji_input_code = command_in(kSetCommands, "set-kanji-input-code");
constinit const CommandFn set_kanji_display_code = command_in(kSetCommands, "set-kanji-display-code");
constinit const CommandFn set_to_kanji_fileio = command_in(kSetCommands, "set-to-kanji-fileio");
constinit const CommandFn set_to_ascii_fileio = command_in(kSetCommands, "set-to-ascii-fileio");
constinit const CommandFn set_to_kanji_display = command_in(kSetCommands, "set-to-kanji-display");
constinit const CommandFn set_to_ascii_display = command_in(kSetCommands, "set-to-ascii-display");
constinit const CommandFn set_ambiguous_width = command_in(kSetCommands, "set-ambiguous-width");

int list_kanji_codes(Editor& ed, int, int) {
    Buffer* bp = buffer_find(ed, "*Kanji Codes*", true);
    if (!bp || buffer_clear(ed, bp) != TRUE) return FALSE;
    bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    const Buffer* cb = ed.cb();
    char line[96];
    bool ok = true;
    auto add = [&](const char* fmt, auto... values) {
        std::snprintf(line, sizeof line, fmt, values...);
        ok = ok && buffer_append_line(ed, bp, line) == TRUE;
    };
    // A code by its long name, a select character by its number and
    // itself, a count of cells by its number.
    auto add_value = [&](const KanjiSetting& s, int value) {
        if (s.kind == KanjiKind::Code) add("\t%s : %s", s.variable(), kanji_long_name(value));
        else if (s.kind == KanjiKind::Cells) add("\t%s : %d", s.variable(), value);
        else add("\t%s : %d (%c)", s.variable(), value, value);
    };
    add("%s", "* List of kanji-code related variables *");
    add("%s", "Global variables:");
    // The select characters matter only where JIS is in use.
    auto selects = [](const KanjiSetting& s) {
        return s.kind == KanjiKind::KanjiSelect || s.kind == KanjiKind::AsciiSelect;
    };
    for (const KanjiSetting& s : kSettings)
        if (s.global() && (!selects(s) || shows_select_characters(ed))) add_value(s, value_of(ed, s));
    add("%s", "Buffer local variable:");
    for (const KanjiSetting& s : kSettings)
        if (!s.global()) add_value(s, value_of(ed, s));
    // The escapes the visited file uses, where a save writes them instead.
    for (const KanjiSetting& s : kSettings)
        if (s.recorded && cb->*s.recorded && cb->*s.recorded != ed.kanji.*s.field) add_value(s, cb->*s.recorded);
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
