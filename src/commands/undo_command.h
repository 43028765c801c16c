#pragma once

namespace qe {

struct Editor;

// Undoes the last change of the current buffer, or n of them; consecutive
// undos go further back, and once another command ran they can be undone too.
int undo(Editor& ed, int flags, int n);

}  // namespace qe
