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
    // Each scan of a progressive JPEG refines the whole picture and costs a
    // pass over all of it, as much with no data in it as with: a file of a
    // few kilobytes can hold hundreds. Encoders write about ten (libjpeg's
    // own script: 10 for colour, 6 for grey; optimising ones a few more), so
    // this is generous to every real photo and keeps the worst file to a
    // few times the cost of decoding its picture once.
    int max_scans = 48;
};

// The file's bytes, told apart by their signature. PNGs of every kind are
// taken: palette, grey, 16-bit (reduced to 8), alpha (composited on black).
// Throws BadPicture for anything else, damaged or truncated data (a JPEG's
// warnings count as damage, as does a PNG chunk longer than the file), a
// CMYK JPEG, or a size or number of scans beyond `limits`.
// A JPEG much larger than the screen comes out at a fraction of its size,
// the least that still leaves the resampler a 4:1 reduction (decode_eighths).
RgbImage decode_picture(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

RgbImage decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
RgbImage decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

// Throws BadPicture naming the size and the limit.
void check_picture_size(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits);

}  // namespace drowsmere::picture
