#include "pc/dos_memory.h"

#include <algorithm>

namespace pc {

std::uint8_t* DosMemory::allocate(std::uint32_t bytes) {
    if (bytes > budget_ - in_use_) return nullptr;
    const std::uint32_t storage_bytes = std::max(bytes, block_window_bytes);
    auto storage = std::make_unique<std::uint8_t[]>(storage_bytes);  // value-initialised: zeros
    std::uint8_t* block = storage.get();
    blocks_.emplace(block, Block{std::move(storage), bytes});
    in_use_ += bytes;
    return block;
}

void DosMemory::release(std::uint8_t* block) {
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return;
    in_use_ -= it->second.size;
    blocks_.erase(it);
}

std::uint32_t DosMemory::size_of(const std::uint8_t* block) const {
    const auto it = blocks_.find(block);
    return it == blocks_.end() ? 0 : it->second.size;
}

}  // namespace pc
