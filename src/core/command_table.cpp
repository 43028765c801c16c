// The command table: every command by name, sorted in byte order. The rows
// with a null function name the prefix maps, so that completion knows them
// and binding a key to one makes it a prefix key.
#include "core/commands.h"
#include "core/keymap.h"

namespace qe {

namespace {

const CommandRow kCommands[] = {
    {backward_char, "backward-char"},
    {backward_kill_word, "backward-kill-word"},
    {backward_word, "backward-word"},
    {beginning_of_buffer, "beginning-of-buffer"},
    {beginning_of_line, "beginning-of-line"},
    {bsmap_mode, "bsmap-mode"},
    {nullptr, "c-x 4 prefix"},
    {nullptr, "c-x prefix"},
    {capitalize_word, "capitalize-word"},
    {copy_region_as_kill, "copy-region-as-kill"},
    {count_lines_page, "count-lines-page"},
    {count_lines_region, "count-lines-region"},
    {delete_backward_char, "delete-backward-char"},
    {delete_blank_lines, "delete-blank-lines"},
    {delete_char, "delete-char"},
    {delete_horizontal_space, "delete-horizontal-space"},
    {delete_other_windows, "delete-other-windows"},
    {delete_window, "delete-window"},
    {digit_argument, "digit-argument"},
    {downcase_region, "downcase-region"},
    {downcase_word, "downcase-word"},
    {end_of_buffer, "end-of-buffer"},
    {end_of_line, "end-of-line"},
    {enlarge_window, "enlarge-window"},
    {nullptr, "esc prefix"},
    {exchange_point_and_mark, "exchange-point-and-mark"},
    {forward_char, "forward-char"},
    {forward_word, "forward-word"},
    {goto_line, "goto-line"},
    {nullptr, "help"},
    {insert, "insert"},
    {just_one_space, "just-one-space"},
    {nullptr, "kanji-prefix"},
    {keyboard_quit, "keyboard-quit"},
    {kill_line, "kill-line"},
    {kill_oneline, "kill-oneline"},
    {kill_region, "kill-region"},
    {kill_word, "kill-word"},
    {meta_key_mode, "meta-key-mode"},
    {negative_argument, "negative-argument"},
    {newline, "newline"},
    {newline_and_indent, "newline-and-indent"},
    {next_line, "next-line"},
    {open_line, "open-line"},
    {other_window, "other-window"},
    {prefix_region, "prefix-region"},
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
    {set_prefix_string, "set-prefix-string"},
    {shrink_window, "shrink-window"},
    {split_window_vertically, "split-window-vertically"},
    {suspend_vemla, "suspend-vemla"},
    {transpose_chars, "transpose-chars"},
    {universal_argument, "universal-argument"},
    {upcase_region, "upcase-region"},
    {upcase_word, "upcase-word"},
    {vemla_version, "vemla-version"},
    {what_cursor_position, "what-cursor-position"},
    {yank, "yank"},
};

}  // namespace

const CommandRow* command_table() { return kCommands; }
int command_count() { return static_cast<int>(sizeof kCommands / sizeof kCommands[0]); }

}  // namespace qe
