#include "core/completion.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "codecs/chars.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/keymap.h"
#include "core/reply.h"
#include "core/window_layout.h"
#include "display/display.h"
#include "display/echo.h"
#include "display/terminal_codes.h"
#include "text/buffer.h"
#include "text/line.h"

namespace qe {

namespace {

const char LIST_BUFFER[] = "*Completions*";
constexpr std::size_t LIST_COLUMN = 35;  // where the second name of a list line starts
constexpr uint8_t LIST_FLAGS = wflag::REFRAME | wflag::FULL | wflag::MODE;

// Calls visit(name) for every name of the reply's kind that begins with it.
// TRUE, or NO_FILE_LIST when the file names cannot be listed. A kind other
// than the three is a caller's fault: panic with `broken`.
template <class Visit>
int for_each_candidate(Editor& ed, std::string_view reply, int flags, const char* broken, Visit&& visit) {
    switch (flags & reply::KINDS) {
    case reply::COMMANDS: {
        // From the table's nearest entry on, while the names begin with the reply.
        const CommandRow* rows = command_table();
        std::string key(reply);
        for (int i = std::max(0, command_index(key.c_str(), true)); i < command_count(); ++i) {
            std::string_view name = rows[i].name;
            if (name.starts_with(reply)) visit(name);
            else if (name > reply) break;
        }
        return TRUE;
    }
    case reply::BUFFERS:
        for (Buffer* bp = ed.buffers; bp; bp = bp->next)
            if (bp->name.starts_with(reply)) visit(std::string_view(bp->name));
        return TRUE;
    case reply::FILES: {
        std::vector<std::string> names;
        std::string key(reply);
        FileListFn list = ed.completion.make_file_list;
        if (!list || list(ed, key.c_str(), names) != TRUE) return completion::NO_FILE_LIST;
        for (const std::string& name : names)
            if (name.starts_with(reply)) visit(std::string_view(name));
        return TRUE;
    }
    default:
        panic(ed.term, broken);
    }
}

const char BROKEN_COMPLETE[] = "broken complete call: flags";

// The longest length up to `n` that does not split a 2-byte character.
std::size_t char_boundary(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t step = chars::is_kanji(static_cast<unsigned char>(s[i])) ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return i;
}

}  // namespace

int complete_name(Editor& ed, char* buf, int cap, int flags) {
    const std::string reply(buf);
    std::string result;
    std::size_t exact = 0;  // length of a name that is a prefix of all the others
    int count = 0;
    int s = for_each_candidate(ed, reply, flags, BROKEN_COMPLETE, [&](std::string_view name) {
        if (count++ == 0) {
            result = name;
            exact = name.size();
            return;
        }
        std::size_t i = reply.size();
        while (i < result.size() && i < name.size() && result[i] == name[i]) ++i;
        result.resize(std::max(reply.size(), char_boundary(result, i)));
        if (name.size() == result.size()) exact = result.size();
    });
    if (s == completion::NO_FILE_LIST) return s;
    if (count == 0) return completion::NO_MATCH;
    std::size_t room = static_cast<std::size_t>(cap - 1);
    if (result.size() > room) result.resize(std::max(reply.size(), char_boundary(result, room)));
    std::memcpy(buf, result.data(), result.size());
    buf[result.size()] = '\0';
    if (count == 1) return completion::SOLE;
    return result.size() == exact ? completion::NOT_UNIQUE : completion::AMBIGUOUS;
}

const char* completion_note(int status) {
    switch (status) {
    case completion::NO_MATCH: return " [No match]";
    case completion::SOLE: return " [Sole completion]";
    case completion::AMBIGUOUS: return " [Ambiguous]";
    case completion::NOT_UNIQUE: return " [Complete, but not unique]";
    case completion::NO_FILE_LIST: return " [Internal error]";
    default: return "";
    }
}

namespace {

// Echoes text added to the reply and clears the rest of the echo line.
void echo_added(Editor& ed, const char* text) {
    echo_puts(ed, text);
    kanji_display_shift(ed, 0);
    term_erase_line(ed.term);
}

// The note goes after the reply; the cursor stays at the reply's end, and
// the next key erases the note.
void show_note(Editor& ed, int status) {
    int row = ed.term.cursor_row;
    int col = ed.term.cursor_col;
    echo_added(ed, completion_note(status));
    term_move(ed.term, row, col);
}

bool any_candidate(Editor& ed, std::string_view reply, int flags) {
    bool found = false;
    for_each_candidate(ed, reply, flags, BROKEN_COMPLETE, [&](std::string_view) { found = true; });
    return found;
}

// The end of the added text buf[from, to) up to and including its first
// character that is not a word constituent: SPC completes a word at a time.
int word_end(const char* buf, int from, int to) {
    for (int i = from; i < to; ++i) {
        unsigned char c = static_cast<unsigned char>(buf[i]);
        if (!chars::is_word(c)) return std::min(to, i + (chars::is_kanji(c) ? 2 : 1));
    }
    return to;
}

}  // namespace

int complete_step(Editor& ed, char* buf, int len, int cap, int key, int flags) {
    // A space that some name continues with is kept as typed.
    if (key == ' ' && len < cap - 1 && any_candidate(ed, std::string(buf, static_cast<std::size_t>(len)) + ' ', flags)) {
        buf[len] = ' ';
        buf[len + 1] = '\0';
        echo_added(ed, " ");
        return len + 1;
    }
    int status = complete_name(ed, buf, cap, flags);
    int n = static_cast<int>(std::strlen(buf));
    if (n > len) {
        if (key == ' ') {
            n = word_end(buf, len, n);
            buf[n] = '\0';
        }
        echo_added(ed, buf + len);
        return n;
    }
    if (status == completion::AMBIGUOUS || (key == ' ' && status == completion::NOT_UNIQUE))
        complete_list_names(ed, buf, flags);
    else if (key != ' ' || status == completion::NO_MATCH)
        show_note(ed, status);
    return len;
}

int complete_on_return(Editor& ed, char* buf, int* len, int cap, int flags) {
    int status = complete_name(ed, buf, cap, flags);
    echo_added(ed, buf + *len);
    *len = static_cast<int>(std::strlen(buf));
    return status == completion::SOLE || status == completion::NOT_UNIQUE;
}

namespace {

// A file name is listed by its last component; a directory keeps its "/".
std::string_view last_component(std::string_view name) {
    std::string_view stem = name;
    if (!stem.empty() && stem.back() == '/') stem.remove_suffix(1);
    std::size_t slash = stem.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Lays names out two to a line, the second at column 35; a name too long
// for a column gets a line of its own.
struct TwoColumns {
    Editor& ed;
    Buffer* bp;
    std::string held{};
    bool holding = false;
    bool ok = true;

    void line(const std::string& text) {
        if (ok) ok = buffer_append_line(ed, bp, text.c_str()) == TRUE;
    }
    void add(std::string_view name) {
        if (name.size() >= LIST_COLUMN) {
            flush();
            line(std::string(name));
        } else if (!holding) {
            held = name;
            holding = true;
        } else {
            held.resize(LIST_COLUMN, ' ');
            held += name;
            holding = false;
            line(held);
        }
    }
    void flush() {
        if (holding) line(held);
        holding = false;
    }
};

// Takes a window for the list and makes it current: the lower half of the
// only window, or else the bottom window, whose view is kept to give back.
bool borrow_list_window(Editor& ed) {
    CompletionState& c = ed.completion;
    if (!c.list_window) {
        if (!ed.windows->next) {
            if (window_split(ed) != TRUE) return false;
            c.return_window = ed.windows;
            c.list_window = ed.windows->next;
            c.previous = nullptr;
        } else {
            Window* bottom = ed.windows;
            while (bottom->next) bottom = bottom->next;
            c.return_window = ed.cw();
            c.list_window = bottom;
            c.previous = bottom->buffer;
            c.top_line = bottom->top_line;
            c.top_row_offset = bottom->top_row_offset;
            c.dot_line = bottom->dot_line;
            c.dot_offset = bottom->dot_offset;
            c.mark_line = bottom->mark_line;
            c.mark_offset = bottom->mark_offset;
        }
    }
    ed.current_window = c.list_window;
    return true;
}

}  // namespace

int complete_list_names(Editor& ed, const char* reply, int flags) {
    Buffer* bp = listing_buffer(ed, LIST_BUFFER);
    if (!bp) return FALSE;
    TwoColumns list{ed, bp};
    list.line("Possible completions are:");
    bool files = (flags & reply::KINDS) == reply::FILES;
    int s = for_each_candidate(ed, reply, flags, "broken complete_list_names call: flags",
                               [&](std::string_view name) { list.add(files ? last_component(name) : name); });
    list.flush();
    if (s != TRUE || !list.ok) return FALSE;

    int row = ed.term.cursor_row;
    int col = ed.term.cursor_col;
    bp->saved_dot = bp->first_line();
    bp->saved_dot_offset = 0;
    if (ed.cw()->buffer != bp && !borrow_list_window(ed)) return FALSE;
    for (Window* wp = ed.windows; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->flags |= LIST_FLAGS;
        wp->dot_line = bp->first_line();
        wp->dot_offset = 0;
    }
    ed.current_buffer = bp;
    show_buffer(ed, bp, ed.cw(), LIST_FLAGS);
    display_update(ed);
    term_move(ed.term, row, col);
    return TRUE;
}

namespace {

void kill_list_buffer(Editor& ed) {
    echo_preset_reply(ed, LIST_BUFFER);  // the prompt of kill-buffer gets the name without asking
    if (CommandFn kill = command_by_name("kill-buffer")) kill(ed, 0, 1);
    ed.echo.preset_pending = false;
}

// Gives the borrowed window back its buffer and view.
void restore_list_window(Editor& ed) {
    CompletionState& c = ed.completion;
    Window* wp = c.list_window;
    Buffer* alternate = c.previous->alternate;
    show_buffer(ed, c.previous, wp, wflag::MOVED | wflag::FULL);
    c.previous->alternate = alternate;
    wp->top_line = c.top_line;
    wp->top_row_offset = static_cast<int>(c.top_row_offset);
    wp->dot_line = c.dot_line;
    wp->dot_offset = static_cast<int>(c.dot_offset);
    wp->mark_line = c.mark_line;
    wp->mark_offset = static_cast<int>(c.mark_offset);
    wp->flags &= static_cast<uint8_t>(~wflag::REFRAME);  // keep the view it had
    ed.current_window = c.return_window;
    ed.current_buffer = c.return_window->buffer;
}

}  // namespace

bool completion_window_remove(Editor& ed) {
    CompletionState& c = ed.completion;
    if (!c.list_window) return false;
    int row = ed.term.cursor_row;
    int col = ed.term.cursor_col;
    if (c.previous) {
        restore_list_window(ed);
    } else if (ed.windows->next) {
        ed.current_window = c.list_window;
        if (CommandFn remove = command_by_name("delete-window")) remove(ed, arg::QUIET, 0);
    }
    c.list_window = c.return_window = nullptr;
    c.previous = nullptr;
    display_update(ed);
    term_move(ed.term, row, col);
    kill_list_buffer(ed);
    return true;
}

namespace {

bool completion_scroll(Editor& ed, bool forward) {
    // The scroll commands lie above the echo line: reached by name.
    CommandFn scroll = command_by_name(forward ? "scroll-up" : "scroll-down");
    if (!ed.completion.list_window || !scroll) return false;
    int row = ed.term.cursor_row;
    int col = ed.term.cursor_col;
    scroll(ed, arg::QUIET, 0);
    display_update(ed);
    term_move(ed.term, row, col);
    return true;
}

}  // namespace

bool completion_scroll_forward(Editor& ed) { return completion_scroll(ed, true); }
bool completion_scroll_back(Editor& ed) { return completion_scroll(ed, false); }

}  // namespace qe
