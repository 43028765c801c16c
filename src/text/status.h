// The three results of the primitives and of every command: done, not done
// (a failure the caller may report), and given up at the user's request.
#pragma once

namespace qe {

enum Status : int { FALSE = 0, TRUE = 1, ABORT = 2 };

}  // namespace qe
