#pragma once
// Pictures for the converter's tests: generated ones, encoded as PNG or JPEG
// in memory, files that claim sizes they do not have, and real photos.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "picture/rgb_image.h"

namespace testing_support {

namespace picture = drowsmere::picture;

picture::RgbImage gradient_picture(int width, int height);
picture::RgbImage flat_picture(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// libpng's simplified writer: `format` is a PNG_FORMAT_* value and `pixels`
// holds width x height of it (16-bit components for the linear formats).
// For a colour-mapped format, `colormap` holds `colormap_entries` colours.
std::vector<std::uint8_t> png_bytes(int width, int height, std::uint32_t format, const void* pixels,
                                    const void* colormap = nullptr, int colormap_entries = 0);
std::vector<std::uint8_t> png_bytes(const picture::RgbImage& image);
// TurboJPEG: `pixel_format` a TJPF_* value, `subsampling` a TJSAMP_* value.
std::vector<std::uint8_t> jpeg_bytes(int width, int height, int pixel_format, int subsampling, const void* pixels);
std::vector<std::uint8_t> jpeg_bytes(const picture::RgbImage& image);

// `jpeg` with an EXIF segment saying which way up the camera was held (1-8).
std::vector<std::uint8_t> with_exif_orientation(const std::vector<std::uint8_t>& jpeg, int orientation);

// A real PNG or JPEG whose header is changed to claim width x height.
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height);
std::vector<std::uint8_t> jpeg_claiming(std::uint16_t width, std::uint16_t height);

// A photo of scikit-image's test data (Debian's python3-skimage), e.g.
// "chelsea.png"; the test fails, naming the package, when it is missing.
std::filesystem::path test_photo(const std::string& name);

}  // namespace testing_support
