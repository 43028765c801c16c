#include "text/kill_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/editor.h"
#include "display/echo.h"

namespace qe {

KillBuffer::~KillBuffer() { std::free(storage); }

void kill_clear(Editor& ed) {
    KillBuffer& kb = ed.kill;
    std::free(kb.storage);
    kb.storage = nullptr;
    kb.capacity = kb.start = kb.end = 0;
}

// Grows the storage by a fixed step, leaving the new room in front of the text
// when growing for prepending (2), or mostly behind it when appending (1).
int kill_grow(Editor& ed, int direction) {
    KillBuffer& kb = ed.kill;
    uint32_t wanted = static_cast<uint32_t>(kb.capacity) + KILL_GROWTH;
    if (wanted < static_cast<uint32_t>(kb.capacity) || wanted > INT32_MAX) {
        echo_print(ed, "Kill buffer size at maximum");
        return FALSE;
    }
    auto* fresh = static_cast<unsigned char*>(std::malloc(wanted));
    if (!fresh) {
        echo_print(ed, "Can't get %ld bytes", static_cast<long>(wanted));
        return FALSE;
    }
    int length = kb.size();
    int start = direction == 2 ? kb.start + KILL_GROWTH : KILL_APPEND_ROOM;
    if (length > 0) std::memcpy(fresh + start, kb.storage + kb.start, static_cast<std::size_t>(length));
    std::free(kb.storage);
    kb.storage = fresh;
    kb.capacity = static_cast<int>(wanted);
    kb.start = start;
    kb.end = start + length;
    return TRUE;
}

int kinsert(Editor& ed, int c, int direction) {
    KillBuffer& kb = ed.kill;
    if (direction == 1) {
        if (kb.end == kb.capacity && kill_grow(ed, 1) != TRUE) return FALSE;
        kb.storage[kb.end++] = static_cast<unsigned char>(c);
    } else if (direction == 2) {
        if (kb.start == 0 && kill_grow(ed, 2) != TRUE) return FALSE;
        kb.storage[--kb.start] = static_cast<unsigned char>(c);
    } else {
        panic(ed.term, "broken kinsert call");
    }
    return TRUE;
}

int kill_char_at(const Editor& ed, int i) {
    const KillBuffer& kb = ed.kill;
    if (i < 0 || i >= kb.size()) return -1;
    return kb.storage[kb.start + i];
}

}  // namespace qe
