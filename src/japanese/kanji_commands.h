// The commands that show and change the kanji code settings.
#pragma once

#include <span>

#include "core/keymap.h"

namespace qe {

struct Editor;

// The set- command of every kanji setting and the change- commands that
// cycle some of them, for the command table.
std::span<const CommandRow> kanji_setting_commands();

// The set- commands by their own names, for code that runs them directly.
extern const CommandFn set_default_fileio_code;
extern const CommandFn set_kanji_fileio_code;
extern const CommandFn set_kanji_expected_code;
extern const CommandFn set_kanji_input_code;
extern const CommandFn set_kanji_display_code;
extern const CommandFn set_to_kanji_fileio;
extern const CommandFn set_to_ascii_fileio;
extern const CommandFn set_to_kanji_display;
extern const CommandFn set_to_ascii_display;
extern const CommandFn set_ambiguous_width;

int list_kanji_codes(Editor& ed, int flags, int count);
int list_kanji_codes_briefly(Editor& ed, int flags, int count);

}  // namespace qe
