// The command table: every command by name, sorted in byte order. The rows
// with a null function name the prefix maps, so that completion knows them
// and binding a key to one makes it a prefix key.
#include "core/commands.h"
#include "core/keymap.h"
#include "files/files.h"
#include "japanese/kanji_commands.h"

namespace qe {

namespace {

// Completion relies on the order: for_each_candidate starts at the nearest entry and stops at the
// first greater name that does not begin with the reply. For "set-k" it visits the four set-kanji
// names and stops at "set-to-ascii-display", so a row out of place could be missed. Names are also
// looked up from code: completion_window_remove finds "delete-window" here, and renaming that row
// would leave the split-off list window open. When command_by_name yields null, bind_in goes on to
// map_by_name, while execute_extended_command answers "[No match]".
const CommandRow kCommands[] = {
    {bsmap_mode, "bsmap-mode"},
    {nullptr, "c-x 4 prefix"},
    {nullptr, "c-x prefix"},
    {cd, "cd"},
    {change_default_fileio_code, "change-default-fileio-code"},
    {change_display_code, "change-display-code"},
    {change_fileio_code, "change-fileio-code"},
    {change_input_code, "change-input-code"},
    {delete_other_windows, "delete-other-windows"},
    {delete_window, "delete-window"},
    {digit_argument, "digit-argument"},
    {enlarge_window, "enlarge-window"},
    {nullptr, "esc prefix"},
    {find_file, "find-file"},
    {find_file_other_window, "find-file-other-window"},
    {find_file_read_only, "find-file-read-only"},
    {nullptr, "help"},
    {insert, "insert"},
    {insert_file, "insert-file"},
    {nullptr, "kanji-prefix"},
    {keyboard_quit, "keyboard-quit"},
    {list_kanji_codes, "list-kanji-codes"},
    {list_kanji_codes_briefly, "list-kanji-codes-briefly"},
    {make_backup_files, "make-backup-files"},
    {meta_key_mode, "meta-key-mode"},
    {negative_argument, "negative-argument"},
    {other_window, "other-window"},
    {pwd, "pwd"},
    {qe_version, "qe-version"},
    {quoted_insert, "quoted-insert"},
    {recenter, "recenter"},
    {redraw_display, "redraw-display"},
    {save_buffer, "save-buffer"},
    {save_buffers_kill_vemla, "save-buffers-kill-vemla"},
    {self_insert_command, "self-insert-command"},
    {set_default_fileio_code, "set-default-fileio-code"},
    {set_kanji_display_code, "set-kanji-display-code"},
    {set_kanji_expected_code, "set-kanji-expected-code"},
    {set_kanji_fileio_code, "set-kanji-fileio-code"},
    {set_kanji_input_code, "set-kanji-input-code"},
    {set_to_ascii_display, "set-to-ascii-display"},
    {set_to_ascii_fileio, "set-to-ascii-fileio"},
    {set_to_kanji_display, "set-to-kanji-display"},
    {set_to_kanji_fileio, "set-to-kanji-fileio"},
    {shrink_window, "shrink-window"},
    {split_window_vertically, "split-window-vertically"},
    {suspend_vemla, "suspend-vemla"},
    {universal_argument, "universal-argument"},
    {vemla_version, "vemla-version"},
    {write_file, "write-file"},
};

}  // namespace

// The array has no end marker, so walks over it must be bounded by command_count().
const CommandRow* command_table() { return kCommands; }
// Taken from the array's size, so a new row is counted without further changes.
int command_count() { return static_cast<int>(sizeof kCommands / sizeof kCommands[0]); }

}  // namespace qe
