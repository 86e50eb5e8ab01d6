#pragma once
// A picture line widened by a whole factor (320 across onto 640): each
// pixel's colour looked up once and written `factor` times, the short way
// both scalers take when the area is a whole multiple of the picture.
#include <cstdint>

namespace host {

inline void widen_line(const std::uint8_t* source, int width, int factor, const std::uint32_t* colours,
                       std::uint32_t* out) {
    if (factor == 2) {
        for (int x = 0; x < width; ++x, out += 2) out[0] = out[1] = colours[source[x]];
        return;
    }
    for (int x = 0; x < width; ++x) {
        const std::uint32_t colour = colours[source[x]];
        for (int k = 0; k < factor; ++k) *out++ = colour;
    }
}

}  // namespace host
