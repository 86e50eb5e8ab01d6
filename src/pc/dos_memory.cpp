#include "pc/dos_memory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace pc {
namespace {

// What a block occupies of the arena: its size in whole paragraphs, and at
// least one, so that every block has an address of its own.
std::uint64_t occupied(std::uint32_t bytes) {
    const std::uint64_t paragraphs = (std::uint64_t{bytes} + paragraph_bytes - 1) / paragraph_bytes;
    return std::max<std::uint64_t>(paragraphs, 1) * paragraph_bytes;
}

}  // namespace

DosMemory::DosMemory(std::uint32_t budget)
    : budget_(budget), arena_(cache_line_bytes(arena_bytes())), zeroed_from_(budget) {
    std::memset(arena_.get() + budget_, 0, block_window_bytes);
}

std::optional<std::uint32_t> DosMemory::place_for(std::uint64_t needed) const {
    // Last fit, from the top of the budget down: the gaps between the live
    // blocks, highest first; the block goes to the top of the first that holds it.
    std::uint64_t gap_end = budget_;
    for (auto below = blocks_.rbegin();; ++below) {
        const bool lowest = below == blocks_.rend();
        const std::uint64_t gap_start = lowest ? 0 : below->first + occupied(below->second);
        if (gap_end >= gap_start + needed) {
            const std::uint64_t start = (gap_end - needed) / paragraph_bytes * paragraph_bytes;
            if (start >= gap_start) return static_cast<std::uint32_t>(start);
        }
        if (lowest) return std::nullopt;
        gap_end = below->first;
    }
}

std::uint8_t* DosMemory::allocate(std::uint32_t bytes) {
    const std::optional<std::uint32_t> place = place_for(occupied(bytes));
    if (!place) return nullptr;
    blocks_.emplace(*place, bytes);
    in_use_ += bytes;
    // A block starts out as zeros, whatever an earlier block left there; a
    // block that reaches below all the others first zeroes the memory between.
    std::uint8_t* block = arena_.get() + *place;
    const std::uint32_t zero_end = *place < zeroed_from_ ? std::max(zeroed_from_, *place + bytes) : *place + bytes;
    std::memset(block, 0, zero_end - *place);
    zeroed_from_ = std::min(zeroed_from_, *place);
    return block;
}

void DosMemory::release(std::uint8_t* block) {
    if (!in_arena(block)) return;
    const auto it = blocks_.find(static_cast<std::uint32_t>(block - arena_.get()));
    if (it == blocks_.end()) return;
    in_use_ -= it->second;
    blocks_.erase(it);
}

std::uint32_t DosMemory::size_of(const std::uint8_t* block) const {
    if (!in_arena(block)) return 0;
    const auto it = blocks_.find(static_cast<std::uint32_t>(block - arena_.get()));
    return it == blocks_.end() ? 0 : it->second;
}

bool DosMemory::in_arena(const std::uint8_t* pointer) const {
    // Compared as addresses: a pointer from elsewhere has no defined order
    // with the arena's, std::less gives one.
    const std::less<const std::uint8_t*> before;
    return pointer && !before(pointer, arena_.get()) && before(pointer, arena_.get() + arena_bytes());
}

}  // namespace pc
