#include "text/kill_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text/status.h"
#include "text/text_state.h"

namespace qe {

KillBuffer::~KillBuffer() { std::free(storage); }

void kill_clear(TextState& ts) {
    KillBuffer& kb = ts.kill;
    std::free(kb.storage);
    kb.storage = nullptr;
    kb.capacity = kb.start = kb.end = 0;
}

long kill_growth(int capacity, long need) {
    if (need > INT32_MAX) return -1;
    long doubled = static_cast<long>(capacity) + std::max(capacity, KILL_GROWTH);
    long rounded = (need + KILL_GROWTH - 1) / KILL_GROWTH * KILL_GROWTH;
    // Doubling stops at the most an int counts; what is needed may still fit.
    return std::min<long>(std::max(doubled, rounded), INT32_MAX);
}

// Grows the storage to hold at least `room` more bytes at the end (direction
// 1) or in front (2). Each growth at least doubles the capacity (the first
// takes KILL_GROWTH), so a kill of n bytes copies O(n) bytes in all. The new
// room goes in front of the text when growing for prepending, and mostly
// behind it when appending.
int kill_grow(TextState& ts, int direction, long room) {
    KillBuffer& kb = ts.kill;
    int length = kb.size();
    long keep = direction == 2 ? static_cast<long>(kb.capacity) - kb.start : static_cast<long>(KILL_APPEND_ROOM) + length;
    long need = keep + std::max(room, 1L);
    long wanted = kill_growth(kb.capacity, need);
    if (wanted < 0) {
        text_message(ts, "Kill buffer size at maximum");
        return FALSE;
    }
    int start = direction == 2 ? static_cast<int>(kb.start + (wanted - kb.capacity)) : KILL_APPEND_ROOM;
    // Where the text keeps its place, the storage is resized in place (a
    // large block is remapped, not copied, and its pages stay).
    bool in_place = kb.storage && start == kb.start;
    auto* fresh = static_cast<unsigned char*>(in_place ? std::realloc(kb.storage, static_cast<std::size_t>(wanted))
                                                       : std::malloc(static_cast<std::size_t>(wanted)));
    if (!fresh) {
        text_message(ts, "Can't get %ld bytes", wanted);
        return FALSE;
    }
    if (!in_place) {
        if (length > 0) std::memcpy(fresh + start, kb.storage + kb.start, static_cast<std::size_t>(length));
        std::free(kb.storage);
    }
    kb.storage = fresh;
    kb.capacity = static_cast<int>(wanted);
    kb.start = start;
    kb.end = start + length;
    return TRUE;
}

int kinsert(TextState& ts, int c, int direction) {
    KillBuffer& kb = ts.kill;
    if (direction == 1) {
        if (kb.end == kb.capacity && kill_grow(ts, 1) != TRUE) return FALSE;
        kb.storage[kb.end++] = static_cast<unsigned char>(c);
    } else if (direction == 2) {
        if (kb.start == 0 && kill_grow(ts, 2) != TRUE) return FALSE;
        kb.storage[--kb.start] = static_cast<unsigned char>(c);
    } else {
        text_fatal(ts, "broken kinsert call");
    }
    return TRUE;
}

int kill_char_at(const TextState& ts, int i) {
    const KillBuffer& kb = ts.kill;
    if (i < 0 || i >= kb.size()) return -1;
    return kb.storage[kb.start + i];
}

}  // namespace qe
