// The command table: every command by name, sorted in byte order. The rows
// with a null function name the prefix maps, so that completion knows them
// and binding a key to one makes it a prefix key.
#include "core/commands.h"
#include "core/help.h"
#include "core/keymap.h"

namespace qe {

namespace {

const CommandRow kCommands[] = {
    {apropos, "apropos"},
    {bsmap_mode, "bsmap-mode"},
    {nullptr, "c-x 4 prefix"},
    {nullptr, "c-x prefix"},
    {delete_other_windows, "delete-other-windows"},
    {delete_window, "delete-window"},
    {describe_bindings, "describe-bindings"},
    {describe_key_briefly, "describe-key-briefly"},
    {digit_argument, "digit-argument"},
    {enlarge_window, "enlarge-window"},
    {nullptr, "esc prefix"},
    {nullptr, "help"},
    {help_help, "help-help"},
    {insert, "insert"},
    {nullptr, "kanji-prefix"},
    {keyboard_quit, "keyboard-quit"},
    {meta_key_mode, "meta-key-mode"},
    {negative_argument, "negative-argument"},
    {other_window, "other-window"},
    {qe_version, "qe-version"},
    {quoted_insert, "quoted-insert"},
    {recenter, "recenter"},
    {redraw_display, "redraw-display"},
    {save_buffers_kill_vemla, "save-buffers-kill-vemla"},
    {self_insert_command, "self-insert-command"},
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
