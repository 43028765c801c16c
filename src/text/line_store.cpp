#include "text/line_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "text/line.h"

namespace qe {

namespace {

// Room for `size` bytes from the system, in ordinary pages, made present at
// once: a block is filled from its start, so this saves a page fault per
// page. (Asking for huge pages made the same read vary several times over
// from run to run, with the time the kernel takes to find and clear fresh
// huge pages.)
unsigned char* map_block(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
}

LineBlock* find_block(LineStore& s, const void* p) {
    auto* at = static_cast<const unsigned char*>(p);
    auto it = s.blocks.upper_bound(at);
    if (it == s.blocks.begin()) return nullptr;
    --it;
    LineBlock& b = it->second;
    return at < b.base + b.size ? &b : nullptr;
}

void drop_block(LineStore& s, LineBlock* b) {
    if (s.filling == b) s.filling = nullptr;
    munmap(b->base, b->size);
    s.blocks.erase(b->base);
}

}  // namespace

LineStore::~LineStore() {
    for (auto& [base, b] : blocks) munmap(b.base, b.size);
}

Line* line_store_alloc(LineStore& s, int n) {
    std::size_t need = line_block_size(n);
    LineBlock* b = s.filling;
    if (!b || b->size - b->used < need) {
        if (b && b->live == 0) drop_block(s, b);
        std::size_t size = std::max(s.next_size, need);
        unsigned char* base = map_block(size);
        if (!base) return nullptr;
        b = &s.blocks[base];
        b->base = base;
        b->size = size;
        s.filling = b;
        s.next_size = std::min(s.next_size * 2, LINE_BLOCK_MOST);
    }
    Line* lp = line_make(b->base + b->used, need, n);
    b->used += need;
    ++b->live;
    return lp;
}

bool line_store_release(LineStore& s, Line* lp, LineBlock** last) {
    auto* at = reinterpret_cast<const unsigned char*>(lp);
    LineBlock* b = last ? *last : nullptr;
    if (!b || at < b->base || at >= b->base + b->size) b = find_block(s, lp);
    if (!b) return false;
    if (last) *last = b;
    if (--b->live == 0 && b != s.filling) {
        if (last) *last = nullptr;
        drop_block(s, b);
    }
    return true;
}

void prefault(void* p, std::size_t n) {
    if (n < PREFAULT_LEAST) return;
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto lo = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
    auto hi = (reinterpret_cast<std::uintptr_t>(p) + n) / page * page;
#ifdef MADV_POPULATE_WRITE
    if (hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
#else
    (void)lo, (void)hi;
#endif
}

}  // namespace qe
