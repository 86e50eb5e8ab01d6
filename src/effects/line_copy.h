#pragma once
// One 320-pixel line moved in 16-byte pieces: lines come one at a time, far
// too short for a string move's start-up to pay off.
#include <cstdint>
#include <cstring>

namespace effects {

inline constexpr std::uint16_t line_pixels = 320;

inline void copy_line(std::uint8_t* to, const std::uint8_t* from) {
#pragma GCC unroll 20
    for (std::uint16_t i = 0; i < line_pixels; i += 16) std::memcpy(to + i, from + i, 16);
}

}  // namespace effects
