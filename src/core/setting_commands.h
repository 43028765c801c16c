// Commands made from a table of settings. Each row of a table gives one
// command: a function of its own, so that key maps, macros and the command
// table can hold and name it, which hands its row to the table's handler.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "core/keymap.h"

namespace qe {

template <const auto& Table, auto Run, std::size_t I>
int setting_command(Editor& ed, int flags, int count) {
    return Run(ed, Table[I], flags, count);
}

// The command rows of a table: the command of row i is named by the row's
// field `Name` and runs Run(ed, Table[i], flags, count). A row whose `Name`
// is null gives no command.
template <const auto& Table, auto Run, auto Name>
constexpr auto setting_commands() {
    constexpr std::size_t rows = std::size(Table);
    constexpr std::size_t named =
        std::count_if(std::begin(Table), std::end(Table), [](const auto& row) { return row.*Name != nullptr; });
    constexpr std::array<CommandFn, rows> fns = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<CommandFn, rows>{&setting_command<Table, Run, I>...};
    }(std::make_index_sequence<rows>{});
    std::array<CommandRow, named> out{};
    std::size_t k = 0;
    for (std::size_t i = 0; i < rows; ++i)
        if (Table[i].*Name) out[k++] = CommandRow{fns[i], Table[i].*Name};
    return out;
}

// The variable a "set-" command sets is named as the command without "set-".
constexpr const char* set_variable(const char* command) { return command + 4; }

namespace detail {
inline void no_such_command() {}  // not constexpr: reaching it stops the compilation
}  // namespace detail

// The function of the row named `name`, for code that runs a setting
// command directly; a name of no row does not compile.
template <std::size_t N>
consteval CommandFn command_in(const std::array<CommandRow, N>& rows, std::string_view name) {
    for (const CommandRow& row : rows)
        if (name == row.name) return row.fn;
    detail::no_such_command();
    return nullptr;
}

}  // namespace qe
