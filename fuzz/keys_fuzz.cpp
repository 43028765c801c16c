// Arbitrary key bytes into a fresh editor holding English and Japanese
// text: the keyboard decoder, the commands (files, the subshell and the ways
// out left out) and the display update, with the invariants checked after
// every command.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/editor.h"
#include "invariants.h"
#include "key_driver.h"

namespace {

// Lines of ASCII, of EUC kana and kanji, mixed, and one longer than a row.
constexpr const char TEXT[] =
    "The quick brown fox\n"
    "\xa4\xa2\xa4\xa4\xa4\xa6\xc6\xfc\xcb\xdc\xb8\xec\n"
    "mixed \xc6\xfc\xcb\xdc text\t(tab)\n"
    "\n"
    "a long line \xa4\xb3\xa4\xec\xa4\xcf\xc4\xb9\xa4\xa4\xb9\xd4\xa4\xc7\xa4\xb9 "
    "that wraps onto further rows of the screen, again and again and again and again, "
    "\xa4\xde\xa4\xc0\xc2\xb3\xa4\xaf end";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;  // long inputs only slow the search down
    qe::check::use_builtin_xterm();
    auto ed = std::make_unique<qe::Editor>();
    qe::check::editor_open(*ed, 24, 80);
    qe::check::insert_text(*ed, TEXT);
    // The text stands for one just read: the changed flag is held to it.
    qe::check::ChangedFlag flag(*ed);
    for (size_t i = 0; i < size; ++i) ed->term.script.push_back(data[i]);
    while (qe::check::keys_pending(*ed)) {
        flag.before(*ed);
        // A first byte typed alone may stand before a second byte that was
        // there: a dot or mark is then inside their pair, until it moves (or
        // the dot takes the mark's place). Only a command that starts from
        // sound text and sound positions is held to it.
        bool whole = qe::check::well_formed(ed->cb()) && !ed->keyboard.lead_byte_pending &&
                     qe::check::invariants(*ed, qe::check::Boundaries::Every).empty();
        const char* name = qe::check::drive_step(*ed);
        // A macro replay may type a first byte alone and then run other
        // commands, as a run of keys may: it is held as those keys are.
        if (std::strcmp(name, "call-last-kbd-macro") == 0) whole = false;
        qe::check::require_invariants(*ed, name, whole ? qe::check::Boundaries::Dot : qe::check::Boundaries::None);
        flag.after(*ed, name);
    }
    qe::display_update(*ed);
    qe::check::require_invariants(*ed, "the last display update", qe::check::Boundaries::None);
    return 0;
}
