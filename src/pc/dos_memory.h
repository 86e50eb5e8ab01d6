#pragma once
// Conventional memory as DOS hands it out: blocks carved from one arena.
//
// The arena is the whole budget of conventional memory plus a 64 KiB spill
// window past its end, taken once when the machine boots. A real-mode program
// addresses a block through a segment and a 16-bit offset, so whatever offset
// it computes lands somewhere in the 64 KiB that follow the block's start:
// since every block lies inside the budget, that is always inside the arena,
// for the last block too. An offset past a block's end reaches what follows
// it, as on the PC: a neighbouring block, free memory or the spill window.
// Blocks are placed last fit, from the top down (one of the strategies DOS
// offers), so the first block a program takes, usually its largest, has the
// spill window behind it and its stray reads see zeros, not its neighbours.
//
// Memory is zeroed as the blocks first reach down into it, not at boot: a
// program only ever addresses upwards from a block's start, so the bytes below
// the lowest block handed out so far are beyond its reach.
//
// A released block stays conventional memory. A pointer kept after its
// release (the toolkit keeps its frame buffer's and sprites' pointers) still
// reads and writes the arena, never memory the host has given back.
#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "pc/cache_line_bytes.h"
#include "pc/hardware_numbers.h"

namespace pc {

inline constexpr std::uint32_t default_conventional_memory = 600 * 1024;
inline constexpr std::uint32_t block_window_bytes = window_bytes;
// Blocks start on a paragraph, as DOS gives them out.
inline constexpr std::uint32_t paragraph_bytes = 16;

class DosMemory {
public:
    explicit DosMemory(std::uint32_t budget = default_conventional_memory);

    // `bytes` at the top of the highest free stretch of the budget that holds
    // them, zero-filled; null when no stretch is large enough.
    std::uint8_t* allocate(std::uint32_t bytes);
    // Releasing null or a pointer that is not a live block does nothing.
    void release(std::uint8_t* block);

    std::uint32_t budget() const { return budget_; }
    // The sizes asked for by the live blocks.
    std::uint32_t in_use() const { return in_use_; }
    std::size_t block_count() const { return blocks_.size(); }
    // The size asked for when `block` was allocated, 0 if it is not live.
    std::uint32_t size_of(const std::uint8_t* block) const;
    // The budget and the spill window behind it. Its bytes below the lowest
    // block ever handed out are not set yet; every other byte reads as the
    // program left it, or zero.
    std::span<const std::uint8_t> arena() const { return {arena_.get(), arena_bytes()}; }
    bool in_arena(const std::uint8_t* pointer) const;

private:
    std::uint32_t arena_bytes() const { return budget_ + block_window_bytes; }
    // Where a block occupying `needed` bytes goes, if anywhere.
    std::optional<std::uint32_t> place_for(std::uint64_t needed) const;

    std::uint32_t budget_;
    // On a cache line, as is every block whose offset is a multiple of 64:
    // the frame buffers of a 200-line program are.
    CacheLineBytes arena_;
    // Everything from here up is zeros or what a program stored there.
    std::uint32_t zeroed_from_;
    std::uint32_t in_use_ = 0;
    // Live blocks by their offset in the arena: the size asked for.
    std::map<std::uint32_t, std::uint32_t> blocks_;
};

}  // namespace pc
