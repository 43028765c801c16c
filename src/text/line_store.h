// Blocks of lines: the lines that a file read makes are carved one after
// another from large blocks, instead of one heap allocation each. This
// saves the allocator's header and rounding on every line, and most of the
// page faults of a large file.
//
// A block line is an ordinary Line, with the size and capacity that
// line_alloc_exact gives it; only freeing it differs: a block counts its
// live lines and is given back when the last one goes. A block that is
// still being filled stays for the next read.
#pragma once

#include <cstddef>
#include <map>

namespace qe {

struct Line;

inline constexpr std::size_t LINE_BLOCK_FIRST = 64 * 1024;
inline constexpr std::size_t LINE_BLOCK_MOST = 4 * 1024 * 1024;

struct LineBlock {
    unsigned char* base = nullptr;
    std::size_t size = 0;  // bytes mapped
    std::size_t used = 0;  // bytes carved, from the base
    long live = 0;         // lines carved and not yet freed
};

struct LineStore {
    std::map<const unsigned char*, LineBlock> blocks;  // by base address
    LineBlock* filling = nullptr;                       // the block new lines come from
    std::size_t next_size = LINE_BLOCK_FIRST;           // doubles up to LINE_BLOCK_MOST
    long line_max = 2147483647;  // most bytes a line holds (lowered by tests to try the limit)

    LineStore() = default;
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;
};

// A line for n bytes of text (0 <= n <= line_max) from the current
// block, or a fresh one; null when no block can be had (nothing is shown).
Line* line_store_alloc(LineStore& s, int n);
// Frees a block line; false when lp is not one. A caller freeing many lines
// keeps in *last the block of the line freed before, looked at first: the
// next line is most often there too.
bool line_store_release(LineStore& s, Line* lp, LineBlock** last = nullptr);

// Makes the pages of [p, p + n) present at once, for room about to be
// filled: one call into the system instead of a fault for each page. Only a
// hint: the pages come on first use where it cannot be done (and for less
// than PREFAULT_LEAST bytes, which are not worth the call).
inline constexpr std::size_t PREFAULT_LEAST = 256 * 1024;
void prefault(void* p, std::size_t n);

}  // namespace qe
