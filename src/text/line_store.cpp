#include "text/line_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "text/line.h"

namespace qe {

namespace {

constexpr std::size_t HUGE_PAGE = 2 * 1024 * 1024;

// Room for `size` bytes from the system. Blocks of whole huge pages are
// aligned to them and offered to the kernel as such, so that a large file
// takes one page fault per 2 MiB.
unsigned char* map_block(std::size_t size) {
    bool huge = size % HUGE_PAGE == 0;
    std::size_t asked = huge ? size + HUGE_PAGE : size;
    void* p = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* base = static_cast<unsigned char*>(p);
    if (!huge) return base;
    auto at = reinterpret_cast<std::uintptr_t>(base);
    std::size_t head = (HUGE_PAGE - at % HUGE_PAGE) % HUGE_PAGE;
    if (head) munmap(base, head);
    if (HUGE_PAGE - head) munmap(base + head + size, HUGE_PAGE - head);
    base += head;
#ifdef MADV_HUGEPAGE
    madvise(base, size, MADV_HUGEPAGE);
#endif
    return base;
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

bool line_store_release(LineStore& s, Line* lp) {
    LineBlock* b = find_block(s, lp);
    if (!b) return false;
    if (--b->live == 0 && b != s.filling) drop_block(s, b);
    return true;
}

}  // namespace qe
