// What must hold of a running editor after every command, for the fuzz
// targets and the soak program: the windows tile the screen, every dot and
// mark lies inside its buffer on a character boundary, every line fits its
// capacity and the line rings are intact, and the window counts match.
#pragma once

#include <string>

namespace qe {
struct Buffer;
struct Editor;
}

namespace qe::check {

// Which positions must lie on character boundaries. A first byte typed
// alone (a half character is allowed) pairs with the next first byte typed
// or brought next to it, and a mark set between the two then stands inside
// the character they make: arbitrary keys do that, so for them only the
// current window's dot, which every command moves itself, is held to it.
// A command on text that already holds a first byte without its second
// (typed with C-q, or read unconverted) may pair bytes anew around any
// position: after one, no position is held to it.
enum class Boundaries { Every, Dot, None };

// Does every first byte of the buffer's text have its second?
bool well_formed(const Buffer* bp);

// An empty string when all holds, else what was found broken.
std::string invariants(const Editor& ed, Boundaries boundaries = Boundaries::Every);

// Aborts with the description when something is broken, so that a fuzzer
// or the soak program stops at the first command that broke it.
void require_invariants(const Editor& ed, const char* after, Boundaries boundaries = Boundaries::Every);

// The changed flag of the buffer current at the start, held to the text it
// had then (as if just read): the flag is clear only while the text is that
// one, and after a command run in that buffer it is clear whenever the text
// is that one again. Aborts as require_invariants.
class ChangedFlag {
public:
    explicit ChangedFlag(Editor& ed);
    void before(const Editor& ed);
    void after(const Editor& ed, const char* name);

private:
    Buffer* buffer_;
    std::string clean_;
    bool current_ = false;
    bool known_ = true;  // clean_ is the text the flag was last cleared for
};

}  // namespace qe::check
