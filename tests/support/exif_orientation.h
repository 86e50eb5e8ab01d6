#pragma once
// An EXIF block that says only which way up a picture is, as a camera's
// JPEG or a PNG's eXIf chunk carries it.
#include <cstdint>
#include <vector>

namespace testing_support {

enum class ExifOrder { little_endian, big_endian };

// The block as libexif saves it: "Exif\0\0", then the TIFF structure in
// `order` with the one Orientation tag.
std::vector<std::uint8_t> exif_orientation_block(int orientation, ExifOrder order);

}  // namespace testing_support
