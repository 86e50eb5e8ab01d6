#pragma once
// A decoded or resized picture: 8-bit sRGB, three bytes a pixel, row-major.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace drowsmere::picture {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0) {}

    std::size_t pixel_count() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    std::size_t stride() const { return static_cast<std::size_t>(width) * 3; }
    const std::uint8_t* at(int x, int y) const { return rgb.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3; }
    std::uint8_t* at(int x, int y) { return rgb.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3; }
};

}  // namespace drowsmere::picture
