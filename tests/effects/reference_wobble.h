#pragma once
// The wobble's reference model: the effect written the plain way, pixel by
// pixel in screen order with the phase tested at every pixel. The effect
// itself is restructured for speed; this is what it must match byte for byte.
#include <cstdint>
#include <vector>

#include "effects/sine_table.h"

namespace testing_support {

inline constexpr std::size_t wobble_window = 65536;
inline constexpr std::size_t wobble_image = 64000;

// One frame at wave angle a, with the phase carried in and out.
inline void reference_wobble_frame(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t a,
                                   std::uint8_t mode, std::uint8_t& phase) {
    const auto S = [](int i) { return static_cast<int>(effects::sine_table.at(static_cast<std::size_t>(i))); };
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int d;
            if (phase < 4) {
                d = mode == 0 ? S(y + a) : S(y + a) + 320 * S(x + a) + 320 * S(x + 180);
            } else if (phase < 8) {
                d = mode == 0 ? S(y + a) : S(y + a) + 320 * S(x + a);
            } else {
                phase = 0;
                continue;
            }
            destination[y * 320 + x] = source[static_cast<std::uint16_t>(y * 320 + x + d)];
        }
    }
}

// Every frame of a whole call with no key pressed, as the monitor would show
// it (the first 64,000 bytes of the destination after each frame).
inline std::vector<std::vector<std::uint8_t>> reference_wobble(std::uint8_t* destination, const std::uint8_t* source,
                                                                std::uint16_t passes, std::uint8_t mode) {
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint8_t phase = 0;
    for (int pass = 0; pass < passes; ++pass) {
        phase = static_cast<std::uint8_t>(phase + 2);
        for (std::uint16_t a = 0; a <= 350; a += 10) {
            reference_wobble_frame(destination, source, a, mode, phase);
            frames.emplace_back(destination, destination + wobble_image);
        }
    }
    return frames;
}

}  // namespace testing_support
