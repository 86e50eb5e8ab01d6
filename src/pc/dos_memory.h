#pragma once
// Conventional memory as DOS hands it out: blocks taken from a fixed budget.
//
// A real-mode program addresses a block through a segment and a 16-bit offset,
// so whatever offset it computes lands somewhere in the 64 KiB that follow the
// segment. Every block here is therefore backed by at least a full 64 KiB
// window (zero-filled): a wrapped or out-of-range 16-bit offset reads and
// writes the block's own storage, never anything else. The budget counts only
// the sizes asked for.
#include <cstdint>
#include <map>
#include <memory>

#include "pc/hardware_numbers.h"

namespace pc {

inline constexpr std::uint32_t default_conventional_memory = 600 * 1024;
inline constexpr std::uint32_t block_window_bytes = window_bytes;

class DosMemory {
public:
    explicit DosMemory(std::uint32_t budget = default_conventional_memory) : budget_(budget) {}

    // Null when the budget cannot cover `bytes`.
    std::uint8_t* allocate(std::uint32_t bytes);
    // Releasing null or a pointer that is not a live block does nothing.
    void release(std::uint8_t* block);

    std::uint32_t budget() const { return budget_; }
    std::uint32_t in_use() const { return in_use_; }
    std::size_t block_count() const { return blocks_.size(); }
    // The size asked for when `block` was allocated, 0 if it is not live.
    std::uint32_t size_of(const std::uint8_t* block) const;

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> storage;
        std::uint32_t size;
    };
    std::uint32_t budget_;
    std::uint32_t in_use_ = 0;
    std::map<const std::uint8_t*, Block> blocks_;
};

}  // namespace pc
