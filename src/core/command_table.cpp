// The command table: every command by name, sorted in byte order. The rows
// with a null function name the prefix maps, so that completion knows them
// and binding a key to one makes it a prefix key.
#include "core/commands.h"
#include "core/keymap.h"

namespace qe {

namespace {

const CommandRow kCommands[] = {
    {backward_char, "backward-char"},
    {beginning_of_buffer, "beginning-of-buffer"},
    {beginning_of_line, "beginning-of-line"},
    {bsmap_mode, "bsmap-mode"},
    {nullptr, "c-x 4 prefix"},
    {nullptr, "c-x prefix"},
    {delete_other_windows, "delete-other-windows"},
    {delete_window, "delete-window"},
    {digit_argument, "digit-argument"},
    {end_of_buffer, "end-of-buffer"},
    {end_of_line, "end-of-line"},
    {enlarge_window, "enlarge-window"},
    {nullptr, "esc prefix"},
    {exchange_point_and_mark, "exchange-point-and-mark"},
    {forward_char, "forward-char"},
    {goto_line, "goto-line"},
    {nullptr, "help"},
    {insert, "insert"},
    {nullptr, "kanji-prefix"},
    {keyboard_quit, "keyboard-quit"},
    {meta_key_mode, "meta-key-mode"},
    {negative_argument, "negative-argument"},
    {next_line, "next-line"},
    {other_window, "other-window"},
    {previous_line, "previous-line"},
    {qe_version, "qe-version"},
    {quoted_insert, "quoted-insert"},
    {recenter, "recenter"},
    {redraw_display, "redraw-display"},
    {save_buffers_kill_vemla, "save-buffers-kill-vemla"},
    {scroll_down, "scroll-down"},
    {scroll_other_window, "scroll-other-window"},
    {scroll_up, "scroll-up"},
    {self_insert_command, "self-insert-command"},
    {set_mark_command, "set-mark-command"},
    {shrink_window, "shrink-window"},
    {split_window_vertically, "split-window-vertically"},
    {suspend_vemla, "suspend-vemla"},
    {universal_argument, "universal-argument"},
    {vemla_version, "vemla-version"},
};

}  // namespace

const CommandRow* command_table() { return kCommands; }
int command_count() { return static_cast<int>(sizeof kCommands / sizeof kCommands[0]); }

}  // namespace qe
