#pragma once
// A palette PNG as it is stored: one index a pixel and the palette's own
// 8-bit colours, for art whose colours were chosen by hand.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/picture_decode.h"

namespace drowsmere::picture {

struct IndexedPng {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indexes;  // row-major, one byte a pixel whatever the bit depth
    std::vector<std::array<std::uint8_t, 3>> palette;  // the PLTE chunk: 1 to 256 colours
};

// Throws BadPicture for a file that is not a PNG, is damaged, is larger
// than `limits`, or is not of the palette colour type (naming the type it
// is). Transparency (tRNS), gamma and orientation are not applied: the
// indexes are kept as the artist stored them.
IndexedPng decode_indexed_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

}  // namespace drowsmere::picture
