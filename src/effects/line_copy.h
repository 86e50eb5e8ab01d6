#pragma once
// One 320-pixel line moved in 16-byte pieces: lines come one at a time, far
// too short for a string move's start-up to pay off.
#include <cstdint>
#include <cstring>

#include "pc/hardware_numbers.h"

namespace effects {

inline void copy_line(std::uint8_t* to, const std::uint8_t* from) {
#pragma GCC unroll 20
    for (std::uint16_t i = 0; i < pc::screen_width; i += 16) std::memcpy(to + i, from + i, 16);
}

}  // namespace effects
