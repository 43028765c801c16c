#include "terminal/key_decoder.h"

#include <algorithm>
#include <cstring>

namespace qe {

namespace {

constexpr unsigned char ESC = 27;
constexpr char PASTE_END_MARKER[] = "\x1b[201~";

// The queue's bytes after an ESC, fetched as they arrive. Once the wait for
// a byte ran out, no further byte of this sequence is waited for.
class Lookahead {
public:
    Lookahead(KeyDecoder& d, ByteSource& src) : d_(d), src_(src) {}

    // True when byte i of the queue is there.
    bool has(std::size_t i) {
        while (d_.queue.size() <= i) {
            if (late_ || !src_.fetch(d_.queue, d_.wait_ms)) {
                late_ = true;
                return false;
            }
        }
        return true;
    }
    bool is(std::size_t i, unsigned char c) { return has(i) && d_.queue[i] == c; }

private:
    KeyDecoder& d_;
    ByteSource& src_;
    bool late_ = false;
};

struct AnsiForm {
    char intro;  // '[' or 'O'
    const char* body;
    KeyCode key;
};

const AnsiForm kAnsi[] = {
    {'[', "A", KEY_UP},     {'[', "B", KEY_DOWN},   {'[', "C", KEY_RIGHT},  {'[', "D", KEY_LEFT},
    {'[', "H", KEY_HOME},   {'[', "F", KEY_END},    {'O', "A", KEY_UP},     {'O', "B", KEY_DOWN},
    {'O', "C", KEY_RIGHT},  {'O', "D", KEY_LEFT},   {'O', "H", KEY_HOME},   {'O', "F", KEY_END},
    {'[', "1~", KEY_HOME},  {'[', "2~", KEY_INSERT}, {'[', "3~", KEY_DELETE}, {'[', "4~", KEY_END},
    {'[', "5~", KEY_PRIOR}, {'[', "6~", KEY_NEXT},  {'[', "7~", KEY_HOME},  {'[', "8~", KEY_END},
    {'[', "200~", KEY_PASTE}, {'[', "201~", KEY_PASTE_END},
};

KeyCode ansi_key(char intro, const std::string& body) {
    for (const AnsiForm& f : kAnsi)
        if (f.intro == intro && body == f.body) return f.key;
    return KEY_UNKNOWN;
}

bool described_match(KeyDecoder& d, Lookahead& ahead, KeyCode& key) {
    for (const DescribedKey& k : d.described) {
        std::size_t i = 1;
        while (i < k.bytes.size() && ahead.is(i, static_cast<unsigned char>(k.bytes[i]))) ++i;
        if (i == k.bytes.size()) {
            d.queue.erase(d.queue.begin(), d.queue.begin() + static_cast<long>(i));
            key = k.key;
            return true;
        }
    }
    return false;
}

// ESC [ or ESC O, parameter and intermediate bytes (0x20..0x3F), a final
// byte (0x40..0x7E).
bool control_sequence(KeyDecoder& d, Lookahead& ahead, KeyCode& key) {
    if (!ahead.has(1)) return false;
    char intro = static_cast<char>(d.queue[1]);
    if (intro != '[' && intro != 'O') return false;
    std::size_t i = 2;
    // The Linux console's F1..F5 are ESC [ [ and a letter.
    if (intro == '[' && ahead.is(2, '[')) i = 3;
    for (;; ++i) {
        if (i - 2 >= CSI_MAX || !ahead.has(i)) return false;
        unsigned char c = d.queue[i];
        if (c >= 0x40 && c <= 0x7e) break;
        if (c < 0x20 || c > 0x3f) return false;
    }
    std::string body(d.queue.begin() + 2, d.queue.begin() + static_cast<long>(i + 1));
    d.queue.erase(d.queue.begin(), d.queue.begin() + static_cast<long>(i + 1));
    key = ansi_key(intro, body);
    return true;
}

// Inside a paste: a byte, or the end marker once all of it is there.
int paste_byte(KeyDecoder& d, ByteSource& src) {
    std::size_t n = std::strlen(PASTE_END_MARKER);
    for (std::size_t i = 0; i < n; ++i) {
        while (d.queue.size() <= i) {
            if (!src.fetch(d.queue, -1)) {
                // The input ended inside the paste: what came is the paste.
                d.in_paste = false;
                if (d.queue.empty()) return KEY_PASTE_END;
                break;
            }
        }
        if (d.queue.size() <= i || d.queue[i] != static_cast<unsigned char>(PASTE_END_MARKER[i])) {
            int c = d.queue.front();
            d.queue.pop_front();
            return c;
        }
    }
    d.queue.erase(d.queue.begin(), d.queue.begin() + static_cast<long>(n));
    d.in_paste = false;
    return KEY_PASTE_END;
}

}  // namespace

void key_decoder_describe(KeyDecoder& d, const char* bytes, KeyCode key) {
    if (!bytes || static_cast<unsigned char>(bytes[0]) != ESC || !bytes[1]) return;
    d.described.push_back({bytes, key});
    std::stable_sort(d.described.begin(), d.described.end(),
                     [](const DescribedKey& a, const DescribedKey& b) { return a.bytes.size() > b.bytes.size(); });
}

int decode_key(KeyDecoder& d, ByteSource& src) {
    for (;;) {
        if (d.queue.empty() && !src.fetch(d.queue, -1)) {
            if (!d.in_paste) return NO_KEY;
            d.in_paste = false;
            return KEY_PASTE_END;
        }
        if (d.in_paste) return paste_byte(d, src);
        int c = d.queue.front();
        if (c != ESC) {
            d.queue.pop_front();
            return c;
        }
        Lookahead ahead(d, src);
        KeyCode key;
        if (!described_match(d, ahead, key) && !control_sequence(d, ahead, key)) {
            d.queue.pop_front();
            return ESC;
        }
        if (key == KEY_PASTE_END) continue;  // an end without a start: nothing to do
        if (key == KEY_PASTE) d.in_paste = true;
        return key;
    }
}

}  // namespace qe
