#pragma once
// Pixels mapped to a palette given in DAC colours, by libimagequant (its
// Floyd-Steinberg dithering, or the nearest colour without it). Mapping to
// the colours the VGA really shows lets the dithering make up for the DAC's
// rounding too.
#include <cstdint>
#include <span>
#include <vector>

#include "picture/rgb_image.h"
#include "picture/show_picture.h"

namespace drowsmere::picture {

// For each pixel of `image`, an index into `colours` (1 to 256 of them; a
// colour given twice is mapped to its first place).
std::vector<std::uint8_t> remap_to_palette(const RgbImage& image, std::span<const Rgb6> colours, bool dither);

// The pixels as libimagequant takes them.
std::vector<std::uint8_t> opaque_rgba(const RgbImage& image);

}  // namespace drowsmere::picture
