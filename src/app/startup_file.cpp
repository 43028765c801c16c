/*
 * Finds the start-up file, reads it whole and runs it line by line as editor commands. Each line
 * is converted to EUC, parsed into an optional count, a command name and quoted replies, and then
 * run with those replies fed to its prompts and its messages captured. A failure becomes text with
 * its line number and does not stop the lines after it. The failures are returned to the caller,
 * which shows them later through report_startup_failures.
 */
#include "app/startup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/commands.h"
#include "codecs/kanji_state.h"
#include "core/buffers.h"
#include "core/editor.h"
#include "core/keymap.h"
#include "codecs/kanji_lines.h"
#include "codecs/unicode.h"
#include "display/echo.h"
#include "text/buffer.h"

namespace qe {

namespace {

// Commands that leave the editor, hand the terminal away, or run further
// commands chosen by keys or names (through which a way out could be
// reached): none of them runs from the start-up file.
constexpr const char* kRefused[] = {
    "call-last-kbd-macro", "digit-argument",     "end-kbd-macro",      "execute-extended-command",
    "help-help",           "negative-argument",  "save-buffers-kill-vemla", "start-kbd-macro",
    "suspend-vemla",       "universal-argument",
};

bool refused(const std::string& name) {
    for (const char* r : kRefused)
        if (name == r) return true;
    return false;
}

// Carriage return counts as blank, so lines that end in CR LF parse like the others.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line taken apart.
struct StartupLine {
    // Without a number the command gets count 1 and no argument flags, which keeps it apart from a
    // typed 1.
    bool has_count = false;
    int count = 1;
    std::string name;
    std::vector<std::string> replies;
};

// Parses a line; an empty result with no error is a blank or comment line.
std::optional<StartupLine> parse_line(std::string_view s, std::string& error) {
    std::size_t i = 0;
    auto skip_blanks = [&] {
        while (i < s.size() && blank(s[i])) ++i;
    };
    // Tested only between words and replies, so a '#' inside a quoted reply is ordinary text.
    auto at_end = [&] { return i >= s.size() || s[i] == '#'; };
    skip_blanks();
    if (at_end()) return std::nullopt;
    StartupLine line;
    std::size_t word_end = i;
    while (word_end < s.size() && !blank(s[word_end]) && s[word_end] != '#') ++word_end;
    std::string_view word = s.substr(i, word_end - i);
    // A '-' counts as a sign only with something after it: "-5" has its digits from index 1, while
    // a lone "-" is taken as a command name.
    std::size_t digits = word.size() > 1 && word[0] == '-' ? 1 : 0;
    if (word.size() > digits && word.find_first_not_of("0123456789", digits) == std::string_view::npos) {
        long n = 0;
        for (std::size_t k = digits; k < word.size(); ++k) {
            n = n * 10 + (word[k] - '0');
            // The limit of 1000000000 itself passes, and both it and its negative fit an int, so
            // the cast below loses nothing.
            if (n > 1000000000L) {
                error = "number too large";
                return std::nullopt;
            }
        }
        line.has_count = true;
        line.count = static_cast<int>(digits ? -n : n);
        i = word_end;
        skip_blanks();
        if (at_end()) {
            error = "a number but no command";
            return std::nullopt;
        }
        word_end = i;
        while (word_end < s.size() && !blank(s[word_end]) && s[word_end] != '#') ++word_end;
    }
    line.name = std::string(s.substr(i, word_end - i));
    i = word_end;
    for (;;) {
        skip_blanks();
        if (at_end()) return line;
        if (s[i] != '"') {
            error = "a reply must be a quoted string";
            return std::nullopt;
        }
        std::string reply;
        for (++i;; ++i) {
            if (i >= s.size()) {
                error = "no closing quote";
                return std::nullopt;
            }
            if (s[i] == '"') break;
            // The backslash is dropped and the next character taken as it is, so \n gives the
            // letter n. A backslash that ends the line is kept, and the line then fails for want
            // of a closing quote.
            if (s[i] == '\\' && i + 1 < s.size()) ++i;  // \" and \\ stand for themselves
            reply += s[i];
        }
        ++i;
        line.replies.push_back(std::move(reply));
    }
}

// Text in the file is UTF-8 or EUC; the editor works in EUC.
void to_euc(Editor& ed, std::string& text) {
    // The whole line is checked before a byte is changed, since one sequence that is not UTF-8
    // makes all of it EUC. Each line is judged by itself, and a line of single-byte characters
    // needs no conversion.
    bool multibyte = false;
    for (std::size_t i = 0; i < text.size();) {
        auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
        uint32_t cp = 0;
        int n = utf8_char(p, static_cast<int>(text.size() - i), &cp);
        if (n <= 0) return;  // not UTF-8: taken as EUC
        if (n > 1) multibyte = true;
        i += static_cast<std::size_t>(n);
    }
    if (!multibyte) return;
    // In place: no character is longer in EUC than in UTF-8.
    int n = utf8_to_euc(reinterpret_cast<unsigned char*>(text.data()), static_cast<int>(text.size()),
                        ed.kanji.private_chars);
    text.resize(static_cast<std::size_t>(n));
}

// Runs one parsed line; returns the failure message, or empty.
std::string run_line(Editor& ed, const StartupLine& line) {
    if (refused(line.name)) return line.name + " cannot run from the start-up file";
    CommandFn fn = command_by_name(line.name.c_str());
    if (!fn) return "unknown command " + line.name;

    // The feed and the message live on this stack frame, so both pointers in ed.echo must be
    // cleared before returning.
    ReplyFeed feed;
    feed.replies = line.replies;
    std::string message;
    ed.echo.feed = &feed;
    ed.echo.capture = &message;
    // The value left by the line before must be moved to last_command before it is cleared, so
    // that a command can still see what ran ahead of it.
    ed.core.last_command = ed.core.this_command;
    ed.core.this_command = 0;
    key_sequence_reset(ed);
    before_command(ed);
    // "72" gives DIGITS with count 72, and "-5" gives DIGITS and NEGATIVE with count -5: the sign
    // is in both the flags and the count.
    int flags = line.has_count ? arg::DIGITS | (line.count < 0 ? arg::NEGATIVE : 0) : 0;
    int status = fn(ed, flags, line.count);
    after_command(ed);
    ed.echo.feed = nullptr;
    ed.echo.capture = nullptr;
    // A key a command read and handed back (a search ended by a command
    // key) would otherwise run once the editor starts.
    ed.keyboard.key_pending = false;

    // A fault in the replies is reported ahead of the command's status, as the more exact cause.
    // Next comes the command's own message, and a general text only when it printed none.
    if (!feed.error.empty()) return line.name + ": " + feed.error;
    if (status != TRUE) {
        if (!message.empty()) return message;
        return status == ABORT ? line.name + ": Quit" : line.name + " failed";
    }
    // Replies left over fail the line although the command succeeded and its effect stays.
    if (feed.reading_keys || feed.unused() > 0) {
        std::size_t n = feed.unused();
        return line.name + ": " + std::to_string(n) + (n == 1 ? " reply" : " replies") + " not used";
    }
    return {};
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string startup_file_path(const char* xdg_config_home, const char* home) {
    std::string config;
    // A relative XDG_CONFIG_HOME is passed over for ~/.config. With /x there and /h as home, the
    // choice is /x/qe/qerc if it exists, else /h/.qerc; /h/.config is not tried.
    if (xdg_config_home && xdg_config_home[0] == '/') config = xdg_config_home;
    else if (home && *home) config = std::string(home) + "/.config";
    if (!config.empty()) {
        std::string path = config + "/qe/qerc";
        if (exists(path)) return path;
    }
    // Returned without a look whether it exists; run_startup_file takes a missing file as nothing
    // to do.
    if (home && *home) return std::string(home) + "/.qerc";
    return {};
}

std::vector<std::string> run_startup_text(Editor& ed, std::string_view text) {
    std::vector<std::string> failures;
    int number = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string raw(text.substr(0, nl));
        // A last line without a newline uses up the rest of the text, which ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++number;
        to_euc(ed, raw);
        std::string error;
        // A blank or comment line gives neither a result nor an error, so it is skipped but still
        // counted in the line numbers.
        std::optional<StartupLine> line = parse_line(raw, error);
        if (line) error = run_line(ed, *line);
        if (!error.empty()) failures.push_back("qerc:" + std::to_string(number) + ": " + error);
    }
    return failures;
}

std::vector<std::string> run_startup_file(Editor& ed, const std::string& path) {
    if (path.empty()) return {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return {};
    std::string text;
    // A failed open starts with -1, so it skips the loop and shares the report of a failed read.
    ssize_t n = fd < 0 ? -1 : 0;
    char piece[4096];
    while (fd >= 0 && (n = ::read(fd, piece, sizeof piece)) > 0) text.append(piece, static_cast<std::size_t>(n));
    // Taken before close, which may change errno.
    int error = errno;
    if (fd >= 0) ::close(fd);
    // After a read error none of the text is run, not even the part already read.
    if (n < 0) return {"qerc: cannot read " + path + ": " + std::strerror(error)};
    return run_startup_text(ed, text);
}

void report_startup_failures(Editor& ed, const std::vector<std::string>& failures) {
    if (failures.empty()) return;
    if (failures.size() == 1) {
        // Passed through "%s" because a failure may quote text from the file that holds a percent
        // sign.
        echo_print(ed, "%s", failures.front().c_str());
        return;
    }
    Buffer* bp = buffer_find(ed, "*qerc*", true);
    if (bp && buffer_clear(ed, bp) == TRUE) {
        for (const std::string& f : failures) buffer_append_line(ed, bp, f.c_str());
        // Appending marks the buffer changed; clearing the flag keeps the list from counting as
        // unsaved work.
        bp->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    }
    // With three failures this shows the first and "(2 more in *qerc*)"; the buffer itself lists
    // all three.
    echo_print(ed, "%s (%d more in *qerc*)", failures.front().c_str(), static_cast<int>(failures.size() - 1));
}

}  // namespace qe
