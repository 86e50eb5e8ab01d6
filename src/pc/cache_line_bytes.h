#pragma once
// A block of bytes from the host's heap that starts on a cache line. Block
// moves to a destination that starts on a line run at full speed; one 16
// bytes off, as plain new[] gives, costs a third more on some processors.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace pc {

inline constexpr std::align_val_t cache_line{64};

struct CacheLineDelete {
    void operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, cache_line); }
};

using CacheLineBytes = std::unique_ptr<std::uint8_t[], CacheLineDelete>;

// `count` bytes, not set.
inline CacheLineBytes cache_line_bytes(std::size_t count) {
    return CacheLineBytes(static_cast<std::uint8_t*>(::operator new[](count, cache_line)));
}

}  // namespace pc
