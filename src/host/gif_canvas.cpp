/*
 * Puts pictures of different sizes on one 640x400 screen and works out what a new picture changes
 * there. ScaledPicture cuts text cells to 8 dots, then enlarges by whole factors, keeping palette
 * indices. GifCanvas holds the colours shown so far: changed_rect finds the box that differs,
 * frame_pixels makes the indices to encode for it, and paint records the box as shown. paint has
 * to come last, since the other two compare with the screen as it was before.
 */
#include "host/gif_canvas.h"

#include <algorithm>
#include <stdexcept>

namespace host {

namespace {

// The text page with the 8 left columns of each 9-dot cell, as a VGA in its
// 8-dot text mode shows it: 640x400, the recording's own size, so that text
// is not resampled and keeps its exact colours.
IndexedImage eight_dot_text(IndexedImage image) {
    if (image.width != frame_text_width || image.height != frame_text_height) return image;
    // 720 / 80 makes cells 9 dots wide, so the new width is 720 / 9 * 8 = 640. Columns 8, 17, 26
    // and so on are left out.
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
    // The tests for zero or less come first, so that the remainders never divide by zero. A
    // picture larger than the screen fails too: 640 % 720 is 640.
    if (image_.width <= 0 || image_.height <= 0 || gif_screen_width % image_.width != 0 ||
        gif_screen_height % image_.height != 0 ||
        image_.pixels.size() != static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height))
        throw std::invalid_argument("a picture that does not scale to the recording's screen");
    // 320x200 gives 2 and 2, a cut text page 1 and 1.
    const int scale_x = gif_screen_width / image_.width, scale_y = gif_screen_height / image_.height;
    scaled_.resize(static_cast<std::size_t>(gif_screen_width * gif_screen_height));
    std::uint8_t* out = scaled_.data();
    for (int y = 0; y < image_.height; ++y) {
        std::uint8_t* first_row = out;
        const std::uint8_t* source = &image_.pixels[static_cast<std::size_t>(y * image_.width)];
        for (int x = 0; x < image_.width; ++x)
            for (int k = 0; k < scale_x; ++k) *out++ = source[x];
        // Repeats the widened row for the other lines it covers, leaving `out` at the start of the
        // next one.
        for (int k = 1; k < scale_y; ++k, out += gif_screen_width) std::copy_n(first_row, gif_screen_width, out);
    }
}

bool ScaledPicture::looks_like(const ScaledPicture& other) const {
    // Equal sizes scale alike, so the source pixels suffice: 64,000 for a 320x200 picture instead
    // of 256,000 screen points. Colours are compared, not indices, as the palettes may differ.
    if (image_.width == other.image_.width && image_.height == other.image_.height) {
        for (std::size_t i = 0; i < image_.pixels.size(); ++i)
            if (image_.palette[image_.pixels[i]] != other.image_.palette[other.image_.pixels[i]]) return false;
        return true;
    }
    for (int y = 0; y < gif_screen_height; ++y)
        for (int x = 0; x < gif_screen_width; ++x)
            if (colour_at(x, y) != other.colour_at(x, y)) return false;
    return true;
}

GifCanvas::GifCanvas() : shown_(static_cast<std::size_t>(gif_screen_width * gif_screen_height)) {}

GifRect GifCanvas::changed_rect(const ScaledPicture& picture) const {
    if (!painted_) return {0, 0, gif_screen_width, gif_screen_height};
    // The edges start inside out, so the first differing pixel sets all four. If none differs,
    // right stays -1 and the result is an empty rectangle.
    int left = gif_screen_width, right = -1, top = gif_screen_height, bottom = -1;
    for (int y = 0; y < gif_screen_height; ++y) {
        const Rgb8* row = &shown_[static_cast<std::size_t>(y * gif_screen_width)];
        for (int x = 0; x < gif_screen_width; ++x) {
            if (row[x] == picture.colour_at(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0) return {};
    // Both edges are inside the rectangle, hence the 1: columns 10 to 12 are 3 wide.
    return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint8_t> GifCanvas::frame_pixels(const ScaledPicture& picture, const GifRect& rect,
                                                  int& transparent) const {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    std::array<bool, 256> used{};
    std::size_t unchanged = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            const std::uint8_t index = picture.index_at(x, y);
            pixels.push_back(index);
            used[index] = true;
            if (painted_ && shown_[static_cast<std::size_t>(y * gif_screen_width + x)] == picture.colour_at(x, y)) ++unchanged;
        }
    transparent = -1;
    // Of 100 pixels, 24 unchanged ones are too few and 25 are enough. Before the first paint the
    // count is 0, so that picture keeps its own indices.
    if (unchanged * 4 < pixels.size()) return pixels;
    const auto free_index = std::find(used.begin(), used.end(), false);
    // With all 256 indices in use, none can be made transparent without making holes in the
    // picture.
    if (free_index == used.end()) return pixels;
    transparent = static_cast<int>(free_index - used.begin());
    std::size_t i = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++i)
            if (shown_[static_cast<std::size_t>(y * gif_screen_width + x)] == picture.colour_at(x, y))
                pixels[i] = static_cast<std::uint8_t>(transparent);
    return pixels;
}

// Only `rect` is copied, so the screen matches the picture afterwards only if the rest already
// did, as it does with changed_rect's result.
void GifCanvas::paint(const ScaledPicture& picture, const GifRect& rect) {
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x)
            shown_[static_cast<std::size_t>(y * gif_screen_width + x)] = picture.colour_at(x, y);
    painted_ = true;
}

}  // namespace host
