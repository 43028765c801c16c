// The kill buffer: one growable byte array. Kills append at the end or
// prepend at the start; the killed text is the bytes [start, end).
#pragma once

namespace qe {

struct TextState;

struct KillBuffer {
    unsigned char* storage = nullptr;  // null while nothing has been allocated
    int capacity = 0;
    int start = 0;
    int end = 0;

    KillBuffer() = default;
    KillBuffer(const KillBuffer&) = delete;
    KillBuffer& operator=(const KillBuffer&) = delete;
    ~KillBuffer();

    bool empty() const { return start == end; }
    int size() const { return end - start; }
};

inline constexpr int KILL_GROWTH = 8192;
inline constexpr int KILL_APPEND_ROOM = 2048;  // room left in front when growing for appending

void kill_clear(TextState& ts);
int kinsert(TextState& ts, int c, int direction);  // direction 1 append, 2 prepend
int kill_char_at(const TextState& ts, int i);      // -1 outside the text
// Room for at least `room` more bytes in that direction; each growth at
// least doubles the storage.
int kill_grow(TextState& ts, int direction, long room = 1);
// The capacity a growth from `capacity` to hold `need` bytes asks for: at
// least double (KILL_GROWTH at first) and `need` rounded up to KILL_GROWTH,
// but no more than an int counts; -1 when `need` itself is more.
long kill_growth(int capacity, long need);

}  // namespace qe
