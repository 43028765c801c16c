// The command table: every command by name, sorted in byte order. The rows
// with a null function name the prefix maps, so that completion knows them
// and binding a key to one makes it a prefix key. The commands that set the
// C-mode, fill and kanji settings come from the tables of those settings.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/commands.h"
#include "core/keymap.h"

namespace qe {

namespace {

// Every command but those of the setting tables.
const CommandRow kCommands[] = {
    {add_kinsoku_bol_chars, "add-kinsoku-bol-chars"},
    {add_kinsoku_eol_chars, "add-kinsoku-eol-chars"},
    {apropos, "apropos"},
    {auto_fill_mode, "auto-fill-mode"},
    {auto_indent_mode, "auto-indent-mode"},
    {backward_char, "backward-char"},
    {backward_kill_word, "backward-kill-word"},
    {backward_paragraph, "backward-paragraph"},
    {backward_word, "backward-word"},
    {beginning_of_buffer, "beginning-of-buffer"},
    {beginning_of_line, "beginning-of-line"},
    {blink_matching_paren, "blink-matching-paren"},
    {blink_matching_paren_hack, "blink-matching-paren-hack"},
    {bsmap_mode, "bsmap-mode"},
    {c_indent_command, "c-indent-command"},
    {c_mode, "c-mode"},
    {c_newline_and_indent, "c-newline-and-indent"},
    {nullptr, "c-x 4 prefix"},
    {nullptr, "c-x prefix"},
    {call_last_kbd_macro, "call-last-kbd-macro"},
    {capitalize_word, "capitalize-word"},
    {cd, "cd"},
    {copy_region_as_kill, "copy-region-as-kill"},
    {count_lines_page, "count-lines-page"},
    {count_lines_region, "count-lines-region"},
    {count_matches, "count-matches"},
    {count_non_matches, "count-non-matches"},
    {define_key, "define-key"},
    {delete_backward_char, "delete-backward-char"},
    {delete_blank_lines, "delete-blank-lines"},
    {delete_char, "delete-char"},
    {delete_horizontal_space, "delete-horizontal-space"},
    {delete_kinsoku_bol_chars, "delete-kinsoku-bol-chars"},
    {delete_kinsoku_eol_chars, "delete-kinsoku-eol-chars"},
    {delete_matching_lines, "delete-matching-lines"},
    {delete_non_matching_lines, "delete-non-matching-lines"},
    {delete_other_windows, "delete-other-windows"},
    {delete_window, "delete-window"},
    {describe_bindings, "describe-bindings"},
    {describe_key_briefly, "describe-key-briefly"},
    {digit_argument, "digit-argument"},
    {downcase_region, "downcase-region"},
    {downcase_word, "downcase-word"},
    {electric_c_brace, "electric-c-brace"},
    {electric_c_semi, "electric-c-semi"},
    {electric_c_terminator, "electric-c-terminator"},
    {end_kbd_macro, "end-kbd-macro"},
    {end_of_buffer, "end-of-buffer"},
    {end_of_line, "end-of-line"},
    {enlarge_window, "enlarge-window"},
    {nullptr, "esc prefix"},
    {exchange_point_and_mark, "exchange-point-and-mark"},
    {execute_extended_command, "execute-extended-command"},
    {fill_paragraph, "fill-paragraph"},
    {find_file, "find-file"},
    {find_file_other_window, "find-file-other-window"},
    {find_file_read_only, "find-file-read-only"},
    {forward_char, "forward-char"},
    {forward_paragraph, "forward-paragraph"},
    {forward_word, "forward-word"},
    {global_set_key, "global-set-key"},
    {global_unset_key, "global-unset-key"},
    {goto_line, "goto-line"},
    {nullptr, "help"},
    {help_help, "help-help"},
    {insert, "insert"},
    {insert_buffer, "insert-buffer"},
    {insert_file, "insert-file"},
    {insert_with_wrap, "insert-with-wrap"},
    {isearch_backward, "isearch-backward"},
    {isearch_forward, "isearch-forward"},
    {just_one_space, "just-one-space"},
    {nullptr, "kanji-prefix"},
    {keyboard_quit, "keyboard-quit"},
    {kill_buffer, "kill-buffer"},
    {kill_line, "kill-line"},
    {kill_oneline, "kill-oneline"},
    {kill_paragraph, "kill-paragraph"},
    {kill_region, "kill-region"},
    {kill_word, "kill-word"},
    {list_buffers, "list-buffers"},
    {list_c_mode_variables, "list-c-mode-variables"},
    {list_kanji_codes, "list-kanji-codes"},
    {list_kanji_codes_briefly, "list-kanji-codes-briefly"},
    {list_kinsoku_chars, "list-kinsoku-chars"},
    {local_set_key, "local-set-key"},
    {local_unset_key, "local-unset-key"},
    {make_backup_files, "make-backup-files"},
    {meta_key_mode, "meta-key-mode"},
    {negative_argument, "negative-argument"},
    {newline, "newline"},
    {newline_and_indent, "newline-and-indent"},
    {next_line, "next-line"},
    {not_modified, "not-modified"},
    {open_line, "open-line"},
    {other_window, "other-window"},
    {overwrite_mode, "overwrite-mode"},
    {prefix_region, "prefix-region"},
    {previous_line, "previous-line"},
    {pwd, "pwd"},
    {qe_version, "qe-version"},
    {query_replace, "query-replace"},
    {query_replace_regexp, "query-replace-regexp"},
    {quoted_insert, "quoted-insert"},
    {re_search_again, "re-search-again"},
    {re_search_backward, "re-search-backward"},
    {re_search_forward, "re-search-forward"},
    {recenter, "recenter"},
    {recover_file, "recover-file"},
    {redraw_display, "redraw-display"},
    {save_buffer, "save-buffer"},
    {save_buffers_kill_vemla, "save-buffers-kill-vemla"},
    {save_some_buffers_command, "save-some-buffers"},
    {scroll_down, "scroll-down"},
    {scroll_other_window, "scroll-other-window"},
    {scroll_up, "scroll-up"},
    {search_again, "search-again"},
    {search_backward, "search-backward"},
    {search_forward, "search-forward"},
    {self_insert_command, "self-insert-command"},
    {set_case_fold_search, "set-case-fold-search"},
    {set_default_mode, "set-default-mode"},
    {set_line_ends, "set-line-ends"},
    {set_mark_command, "set-mark-command"},
    {set_prefix_string, "set-prefix-string"},
    {shrink_window, "shrink-window"},
    {split_window_vertically, "split-window-vertically"},
    {start_kbd_macro, "start-kbd-macro"},
    {suspend_vemla, "suspend-vemla"},
    {switch_to_buffer, "switch-to-buffer"},
    {switch_to_buffer_other_window, "switch-to-buffer-other-window"},
    {toggle_read_only, "toggle-read-only"},
    {transpose_chars, "transpose-chars"},
    {undo, "undo"},
    {universal_argument, "universal-argument"},
    {upcase_region, "upcase-region"},
    {upcase_word, "upcase-word"},
    {vemla_version, "vemla-version"},
    {what_cursor_position, "what-cursor-position"},
    {write_file, "write-file"},
    {yank, "yank"},
};

// Built once, on first use, and never changed after.
const std::vector<CommandRow>& all_commands() {
    // The lambda runs when control first reaches this line, and later calls skip it. Because the
    // vector is a local static and not a namespace-scope object, the setting tables of the other
    // source files are read on that first call and not during start-up, when the order between
    // source files is not fixed. The language also makes a second thread wait here until the first
    // has finished building.
    static const std::vector<CommandRow> rows = [] {
        // Starts from a copy, since kCommands is a constant array of fixed size and the rows of
        // the settings have to be added. The prefix-map rows with their null functions are copied
        // too, so they take part in the sort like any other row.
        std::vector<CommandRow> all(std::begin(kCommands), std::end(kCommands));
        // Each span only views a table that belongs to another layer; the insert below copies its
        // rows. Names such as set-fill-column and change-input-code, which the default key maps
        // use, have no row in kCommands, so a new setting table has to be added to this list
        // before its commands appear in the full table.
        for (std::span<const CommandRow> part : {c_mode_setting_commands(), fill_setting_commands(), kanji_setting_commands()})
            all.insert(all.end(), part.begin(), part.end());
        // The appended rows stand after "yank", so the whole vector is sorted again although
        // kCommands is already in order. strcmp compares bytes whatever the locale: "c-x 4 prefix"
        // comes before "c-x prefix" because '4' (0x34) is below 'p' (0x70), and "insert" before
        // "insert-buffer" because it ends first. The comparison must stay a strict "less than", as
        // std::sort requires. The sort is not stable, so two rows with the same name could end up
        // in either order; names have to be unique.
        std::sort(all.begin(), all.end(),
                  [](const CommandRow& a, const CommandRow& b) { return std::strcmp(a.name, b.name) < 0; });
        // Returning the local vector moves it or builds it in place, without copying the rows. No
        // row is added or removed from here on, so the addresses of the rows stay fixed.
        return all;
    }();
    // Handing out a reference keeps callers on the one vector. A copy returned by value would die
    // at the end of command_table's return statement and leave its caller with a dangling pointer.
    return rows;
}

}  // namespace

// Points at the first of command_count() adjacent rows. No terminating row follows the last one,
// so a loop must stop at the count. A null function inside the table marks a prefix map and not
// the end, and has to be tested for before a row's function is called. Whichever of the two
// functions is called first builds the table.
const CommandRow* command_table() { return all_commands().data(); }
// Counts the rows of kCommands, the prefix maps among them, together with the rows of the setting
// tables. It is read from the same vector as the pointer above, so the two agree in whatever order
// they are called.
int command_count() { return static_cast<int>(all_commands().size()); }

}  // namespace qe
