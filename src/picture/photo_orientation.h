#pragma once
// Cameras store a photo as the sensor saw it and say in its EXIF data which
// way up it was held; viewers turn it, so the converter does too.
#include <cstdint>
#include <span>

#include "picture/rgb_image.h"

namespace drowsmere::picture {

// The EXIF orientation (1-8) of a JPEG's bytes; 1 (as stored) when it has
// none or an unreadable one.
int exif_orientation(std::span<const std::uint8_t> jpeg);
// The same of an EXIF block alone, as a PNG's eXIf chunk holds it: the TIFF
// structure, without the "Exif" header a JPEG puts before it.
int exif_block_orientation(std::span<const std::uint8_t> tiff);

// Whether turning upright swaps the picture's width and height.
inline bool turns_sideways(int orientation) { return orientation >= 5 && orientation <= 8; }

// `image` turned and mirrored as orientation `orientation` asks, upright.
// Taken by value: a picture already upright is handed back, not copied.
RgbImage upright(RgbImage image, int orientation);

}  // namespace drowsmere::picture
