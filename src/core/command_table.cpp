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
    {call_last_kbd_macro, "call-last-kbd-macro"},
    {define_key, "define-key"},
    {delete_other_windows, "delete-other-windows"},
    {delete_window, "delete-window"},
    {describe_bindings, "describe-bindings"},
    {describe_key_briefly, "describe-key-briefly"},
    {digit_argument, "digit-argument"},
    {end_kbd_macro, "end-kbd-macro"},
    {enlarge_window, "enlarge-window"},
    {nullptr, "esc prefix"},
    {execute_extended_command, "execute-extended-command"},
    {global_set_key, "global-set-key"},
    {global_unset_key, "global-unset-key"},
    {nullptr, "help"},
    {help_help, "help-help"},
    {insert, "insert"},
    {insert_buffer, "insert-buffer"},
    {nullptr, "kanji-prefix"},
    {keyboard_quit, "keyboard-quit"},
    {kill_buffer, "kill-buffer"},
    {list_buffers, "list-buffers"},
    {local_set_key, "local-set-key"},
    {local_unset_key, "local-unset-key"},
    {meta_key_mode, "meta-key-mode"},
    {negative_argument, "negative-argument"},
    {not_modified, "not-modified"},
    {other_window, "other-window"},
    {qe_version, "qe-version"},
    {quoted_insert, "quoted-insert"},
    {recenter, "recenter"},
    {redraw_display, "redraw-display"},
    {save_buffers_kill_vemla, "save-buffers-kill-vemla"},
    {save_some_buffers_command, "save-some-buffers"},
    {self_insert_command, "self-insert-command"},
    {shrink_window, "shrink-window"},
    {split_window_vertically, "split-window-vertically"},
    {start_kbd_macro, "start-kbd-macro"},
    {suspend_vemla, "suspend-vemla"},
    {switch_to_buffer, "switch-to-buffer"},
    {switch_to_buffer_other_window, "switch-to-buffer-other-window"},
    {toggle_read_only, "toggle-read-only"},
    {universal_argument, "universal-argument"},
    {vemla_version, "vemla-version"},
};

}  // namespace

const CommandRow* command_table() { return kCommands; }
int command_count() { return static_cast<int>(sizeof kCommands / sizeof kCommands[0]); }

}  // namespace qe
