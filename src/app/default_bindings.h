// The default key maps, made into the editor's mode and key-map table.
#pragma once

namespace qe {

struct Editor;

// Makes every map of the table with its default bindings.
void keymaps_init(Editor& ed);

}  // namespace qe
