#pragma once
// PNG (libpng) and JPEG (libjpeg-turbo) files to 8-bit sRGB pixels.
#include <cstdint>
#include <span>

#include "picture/bad_picture.h"
#include "picture/rgb_image.h"

namespace drowsmere::picture {

// The largest picture decoded: its size is checked from the file's header,
// before any pixel memory is taken, so a file that claims 100,000 x 100,000
// pixels costs nothing. 8192 x 8192 holds every camera's photo of today.
struct DecodeLimits {
    std::uint32_t max_side = 16384;
    std::uint64_t max_pixels = 8192ULL * 8192ULL;
};

// The file's bytes, told apart by their signature. PNGs of every kind are
// taken: palette, grey, 16-bit (reduced to 8), alpha (composited on black).
// Throws BadPicture for anything else, damaged or truncated data (a JPEG's
// warnings count as damage), a CMYK JPEG, or a size beyond `limits`.
RgbImage decode_picture(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

RgbImage decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
RgbImage decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

// Throws BadPicture naming the size and the limit.
void check_picture_size(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits);

}  // namespace drowsmere::picture
