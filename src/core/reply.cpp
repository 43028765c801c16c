/*
 * Gets answers for commands that ask, as a status of TRUE, FALSE or ABORT with the reply's text in
 * the caller's buffer. The read functions end in echo_read_vflags, which tries a preset reply,
 * then the reply feed, then a replayed macro, and edits typed keys on the echo line only when none
 * of these applies. Feed replies are taken as whole lines or key by key through echo_feed_key, and
 * both ways advance the same position in the feed.
 */
#include "core/reply.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <utility>

#include "codecs/chars.h"
#include "core/commands.h"
#include "core/completion.h"
#include "core/editor.h"
#include "core/keyboard.h"
#include "core/macro.h"
#include "terminal/key_names.h"
#include "text/line.h"

namespace qe {

int echo_y_or_n(Editor& ed, const char* question) {
    if (ed.macro.replaying) return TRUE;
    std::string shown = std::string(question) + "? (y or n) ";
    EchoAsking asking(ed, shown, "");
    echo_print(ed, "%s", shown.c_str());
    for (;;) {
        KeyCode k = read_key(ed);
        if (k == 'y' || k == 'Y') return TRUE;
        if (k == 'n' || k == 'N') return FALSE;
        if (k == KEY_ESC || k == ctrl('g')) return keyboard_quit(ed, arg::QUIET, 1);
        shown = "Please answer y or n.  " + std::string(question) + "? (y or n) ";
        ed.echo.question = shown;
        echo_print(ed, "%s", shown.c_str());
    }
}

int echo_yes_or_no(Editor& ed, const char* question) {
    if (ed.macro.replaying) return TRUE;
    const char* prompt = "%s? (yes or no) ";
    for (;;) {
        char reply[64];
        int s = echo_read(ed, prompt, reply, sizeof reply, question);
        if (s == ABORT) return ABORT;
        // The reply just recorded is taken out again, because a replay answers TRUE above without
        // using a stored line; left in, it would be handed to the replay's next prompt. An aborted
        // read has recorded nothing, so the ABORT return comes first.
        if (ed.macro.defining) macro_remove_last_text(ed);
        if (strcasecmp(reply, "yes") == 0) return TRUE;
        if (strcasecmp(reply, "no") == 0) return FALSE;
        prompt = "Please answer yes or no.  %s? (yes or no) ";
    }
}

// Only the pointer is kept, so the text must stay valid until the next echo_read_vflags call
// copies it. A null `s` gives an empty reply.
void echo_preset_reply(Editor& ed, const char* s) {
    ed.echo.preset = s;
    ed.echo.preset_pending = true;
}

// Decodes one reply into f.keys and hands out one key per call: for a reply of three keys, the
// third call clears reading_keys and moves on to the next reply.
KeyCode echo_feed_key(Editor& ed) {
    ReplyFeed& f = *ed.echo.feed;
    if (!f.reading_keys) {
        if (f.next >= f.replies.size()) {
            if (f.error.empty()) {
                // The question or prompt is the message just shown.
                const std::string* asked = ed.echo.capture;
                f.error = asked && !asked->empty() ? "no reply to \"" + *asked + "\"" : "too few replies";
            }
            // C-g makes the asking command quit rather than ask again for a key that cannot come.
            // The first error is the one kept, since it is set only while empty.
            return ctrl('g');
        }
        if (!key_codes_of(f.replies[f.next], f.keys) || f.keys.empty()) {
            if (f.error.empty()) f.error = "not a key: \"" + f.replies[f.next] + "\"";
            ++f.next;
            return ctrl('g');
        }
        f.reading_keys = true;
        f.next_key = 0;
    }
    KeyCode k = f.keys[f.next_key++];
    if (f.next_key == f.keys.size()) {
        f.reading_keys = false;
        ++f.next;
    }
    return k;
}

namespace {

// A reply from the feed given in advance: TRUE, FALSE when empty, ABORT
// (with the reason kept) when there is none left.
int feed_reply(Editor& ed, ReplyFeed& f, const char* prompt, char* buf, int cap, va_list ap) {
    if (f.reading_keys) {  // a reply partly taken as keys is used up
        f.reading_keys = false;
        ++f.next;
    }
    std::string asked;
    echo_vcapture(ed, asked, prompt, ap);
    if (f.next >= f.replies.size()) {
        if (f.error.empty()) {
            // The same prompt again means the last reply was refused.
            if (f.next > 0 && asked == f.last_prompt)
                f.error = "reply \"" + f.replies[f.next - 1] + "\" refused";
            else
                f.error = "no reply to \"" + asked + "\"";
        }
        return ABORT;
    }
    f.last_prompt = asked;
    const std::string& r = f.replies[f.next++];
    // One byte is kept for the final NUL: with a cap of 64, a reply of 70 bytes is cut to 63.
    std::size_t n = r.size() < static_cast<std::size_t>(cap - 1) ? r.size() : static_cast<std::size_t>(cap - 1);
    std::memcpy(buf, r.data(), n);
    buf[n] = '\0';
    return n > 0 ? TRUE : FALSE;
}

// The stored reply of a replayed macro gives the status the typed one
// gave: an empty reply still means "the default" to the command that asked.
int replayed_reply(MacroState& m, char* buf, int cap) {
    Line* lp = m.current;
    int n = 0;
    // m.text marks the end of the stored lines. There buf is left alone, still empty from
    // echo_read_vflags, and the status is FALSE.
    if (lp && lp != m.text) {
        n = lp->used() < cap - 1 ? lp->used() : cap - 1;
        std::memcpy(buf, lp->text, static_cast<std::size_t>(n));
        buf[n] = '\0';
        m.current = lp->fwd;
    }
    return n > 0 ? TRUE : FALSE;
}

}  // namespace

int echo_read_vflags(Editor& ed, const char* prompt, char* buf, int cap, int flags, va_list ap) {
    EchoState& e = ed.echo;
    if (cap <= 0) return FALSE;
    buf[0] = '\0';
    if (e.preset_pending) {
        // Cleared at once, so that the preset serves one prompt. It gives TRUE even when its text
        // is empty, unlike the other sources.
        e.preset_pending = false;
        std::strncpy(buf, e.preset ? e.preset : "", static_cast<std::size_t>(cap - 1));
        buf[cap - 1] = '\0';
        return TRUE;
    }
    if (ReplyFeed* f = e.feed) return feed_reply(ed, *f, prompt, buf, cap, ap);
    MacroState& m = ed.macro;
    if (m.replaying) return replayed_reply(m, buf, cap);

    EchoAsking asking(ed, echo_prompt(ed, flags & reply::FRESH, prompt, ap), buf);
    int kind = flags & reply::KINDS;
    int len = 0;
    const int start = ed.term.cursor_col;
    int shown_len = 0;
    bool was_long = false;
    for (;;) {
        if (len != shown_len) {
            echo_reply_fit(ed, buf, len, start, was_long);
            shown_len = len;
        }
        ttflush(ed.term);
        KeyCode k = read_key(ed);
        term_erase_line(ed.term);
        switch (k) {
        case 7:
        case KEY_ESC:
            keyboard_quit(ed, arg::QUIET, 0);
            ttflush(ed.term);
            completion_window_remove(ed);
            return ABORT;
        case 8:
        case KEY_DEL:
            echo_reply_rub_out(ed, buf, len);
            continue;
        case 21:
        case 24:
            while (len > 0) echo_reply_rub_out(ed, buf, len);
            continue;
        // Rubs out a word in two passes, first the non-word bytes at the end, then the word before
        // them: "open foo, " loses ", " and then "foo", leaving "open ".
        case 23:
            while (len > 0 && !chars::is_word(static_cast<unsigned char>(buf[len - 1]))) echo_reply_rub_out(ed, buf, len);
            while (len > 0 && chars::is_word(static_cast<unsigned char>(buf[len - 1]))) echo_reply_rub_out(ed, buf, len);
            continue;
        case 9:
        case ' ':
            if (kind) {
                len = complete_step(ed, buf, len, cap, k, flags);
                continue;
            }
            echo_reply_add(ed, buf, len, cap, k);
            continue;
        case 10:
        case 13:
            // A command name that complete_on_return does not accept is not returned: the key then
            // acts as a tab and editing goes on. Buffer and file names skip this test, so a name
            // that matches nothing can still be entered.
            if ((kind & reply::COMMANDS) && !complete_on_return(ed, buf, &len, cap, flags)) {
                len = complete_step(ed, buf, len, cap, 9, flags);
                continue;
            }
            break;
        case 14:
        case 16:
            if (k == 14) completion_scroll_forward(ed);
            else completion_scroll_back(ed);
            continue;
        case 17:
        case 28: {
            // The next key is taken as text whatever it would do here, so a C-g or a carriage
            // return can be put into a reply.
            KeyCode quoted = read_key(ed);
            if (is_function_key(quoted)) term_bell(ed.term);
            else echo_reply_add(ed, buf, len, cap, quoted & 0xff);
            continue;
        }
        case KEY_DELETE:
            echo_reply_rub_out(ed, buf, len);
            continue;
        case KEY_PASTE:
            // A reply is one line: the paste's first line goes into it.
            for (char c : ed.keyboard.paste) {
                if (c == '\n') break;
                echo_reply_add(ed, buf, len, cap, static_cast<unsigned char>(c));
            }
            continue;
        default:
            // No byte of another function key goes into the reply.
            if (is_function_key(k)) term_bell(ed.term);
            else echo_reply_add(ed, buf, len, cap, k & 0xff);
            continue;
        }
        break;  // accepted
    }
    completion_window_remove(ed);
    if (flags & reply::RETURN) {
        term_put(ed.term, '\r');
        ed.term.cursor_col = 0;
        ttflush(ed.term);
    }
    // Empty replies are recorded too, so that a replay gives FALSE where the typed reply did.
    // Preset and feed replies returned earlier and are not recorded.
    if (m.defining) macro_add_text(ed, reinterpret_cast<const unsigned char*>(buf), len);
    return len > 0 ? TRUE : FALSE;
}

int echo_read_flags(Editor& ed, const char* prompt, char* buf, int cap, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    int s = echo_read_vflags(ed, prompt, buf, cap, flags, ap);
    va_end(ap);
    return s;
}

int echo_read(Editor& ed, const char* prompt, char* buf, int cap, ...) {
    va_list ap;
    va_start(ap, cap);
    int s = echo_read_vflags(ed, prompt, buf, cap, reply::FRESH | reply::RETURN, ap);
    va_end(ap);
    return s;
}

}  // namespace qe
