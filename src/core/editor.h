// The editor state: every piece of mutable state, one object per subsystem,
// reachable from here. A test builds a fresh Editor and drives it.
#pragma once

#include <array>
#include <memory>

#include "core/completion.h"
#include "core/defs.h"
#include "core/keyboard.h"
#include "core/keymap.h"
#include "core/macro.h"
// The text layer still asks its questions through the Editor (it includes
// this header): they come with it until it no longer does.
#include "core/reply.h"
#include "display/screen_state.h"

namespace qe {

inline constexpr int KEY_SEQUENCE_MAX = 8;

// The command core: the flag words, the key sequence.
struct CoreState {
    int this_command = 0;
    int last_command = 0;
    std::array<KeyCode, KEY_SEQUENCE_MAX> keys{};
    int key_count = 0;

    // What a new buffer starts with (buffer_take_defaults, core/buffers.h).
    int default_top_mode = 0;
    ModeRow* default_modes[MODE_SLOTS] = {};
    uint8_t default_flags = 0;

    // Writes a buffer to its file; set once the file layer is built in.
    int (*save_buffer)(Editor&, Buffer*) = nullptr;
    // Runs after each command from keys (the journal's bookkeeping); set
    // with the file layer too.
    void (*command_done)(Editor&) = nullptr;
};

struct SubshellState {
    const char* shell = nullptr;  // chosen on first use
};

// The state records of the layers above the core (the kanji settings, a
// plain record of the codecs, are held directly). The core never looks
// inside them, so it names them only; each layer that does includes its own
// header. The program's assembly (app/) defines the Editor's constructor and
// destructor, which build and free them with the rest.
struct KanjiWordState;
struct KinsokuState;
struct FillState;
struct MotionState;
struct RegionState;
struct CModeState;
struct FileState;
struct SearchState;
struct JournalState;
struct UpperStates;

// The layers below the core are the Editor's bases (text, then screen), so
// their functions take the Editor as their own narrower record.
struct Editor : ScreenState {
    CoreState core;
    KeyMapState keymaps;
    KeyboardState keyboard;
    MacroState macro;
    CompletionState completion;
    SubshellState subshell;

  private:
    std::unique_ptr<UpperStates> upper_;  // what the references below name

  public:
    KanjiWordState& kanji_words;
    KinsokuState& kinsoku;
    FillState& fill;
    MotionState& motion;
    RegionState& region;
    CModeState& cmode;
    FileState& files;
    SearchState& search;
    JournalState& journal;

    Editor();
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
};

// Appends a key to the current key sequence (keys past the eighth are not kept).
void key_sequence_add(Editor& ed, KeyCode key);
void key_sequence_reset(Editor& ed);

void edinit(Editor& ed);
// Called around each command run from keys: they begin and end its undo
// step (the changed flag is settled at the end), and a first byte typed
// alone waits for its second byte only until another command has run, so
// that the screen is not left waiting for it.
void before_command(Editor& ed);
void after_command(Editor& ed);

// A command as the loop is about to run it.
struct CommandCall {
    CommandFn fn = nullptr;  // null: nothing runs
    int flags = 0;
    int count = 1;
};
// Sees each command the loop read before it runs, and may change the call
// or leave the command out (fn null). The key driver of the checks uses one
// to keep away from files, the subshell and the ways out.
using CommandFilter = void (*)(Editor&, CommandCall&);

// Reads keys, as a new key sequence, until they name a command.
CommandFn read_command(Editor& ed);
// Reads a command and runs it (recorded in a macro being defined) with flag
// word 0 and count 1, or as `filter` makes the call; `ran`, when given,
// receives the call. Returns its status, TRUE when nothing ran.
int execute_key_sequence(Editor& ed, CommandFilter filter = nullptr, CommandCall* ran = nullptr);
// One round of the command loop: update, read and run one command, and the
// failure handling. Returns the command's status.
int command_loop_step(Editor& ed, CommandFilter filter = nullptr, CommandCall* ran = nullptr);
[[noreturn]] void command_loop(Editor& ed);

// Frees every buffer and window (used by the destructor and by tests).
void editor_free_text(Editor& ed);

}  // namespace qe
