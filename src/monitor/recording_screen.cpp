#include "monitor/recording_screen.h"

#include <algorithm>
#include <stdexcept>

namespace host {

namespace {

// The text page with the 8 left columns of each 9-dot cell, as a VGA in its
// 8-dot text mode shows it: 640x400, the recording's own size, so that text
// is not resampled and keeps its exact colours.
IndexedImage eight_dot_text(IndexedImage image) {
    if (image.width != frame_text_width || image.height != frame_text_height) return image;
    constexpr int cell = frame_text_width / 80;
    const int width = image.width / cell * (cell - 1);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x % cell != cell - 1) pixels.push_back(image.pixels[static_cast<std::size_t>(y * image.width + x)]);
    image.width = width;
    image.pixels = std::move(pixels);
    return image;
}

}  // namespace

ScaledPicture::ScaledPicture(IndexedImage image) : image_(eight_dot_text(std::move(image))) {
    if (image_.width <= 0 || image_.height <= 0 || recording_screen_width % image_.width != 0 ||
        recording_screen_height % image_.height != 0 ||
        image_.pixels.size() != static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height))
        throw std::invalid_argument("a picture that does not scale to the recording's screen");
    const int scale_x = recording_screen_width / image_.width, scale_y = recording_screen_height / image_.height;
    scaled_.resize(static_cast<std::size_t>(recording_screen_width * recording_screen_height));
    std::uint8_t* out = scaled_.data();
    for (int y = 0; y < image_.height; ++y) {
        std::uint8_t* first_row = out;
        const std::uint8_t* source = &image_.pixels[static_cast<std::size_t>(y * image_.width)];
        for (int x = 0; x < image_.width; ++x)
            for (int k = 0; k < scale_x; ++k) *out++ = source[x];
        for (int k = 1; k < scale_y; ++k, out += recording_screen_width) std::copy_n(first_row, recording_screen_width, out);
    }
}

bool ScaledPicture::looks_like(const ScaledPicture& other) const {
    if (image_.width == other.image_.width && image_.height == other.image_.height) {
        for (std::size_t i = 0; i < image_.pixels.size(); ++i)
            if (image_.palette[image_.pixels[i]] != other.image_.palette[other.image_.pixels[i]]) return false;
        return true;
    }
    for (int y = 0; y < recording_screen_height; ++y)
        for (int x = 0; x < recording_screen_width; ++x)
            if (colour_at(x, y) != other.colour_at(x, y)) return false;
    return true;
}

}  // namespace host
