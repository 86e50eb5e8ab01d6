/*
 * Keeps the colours on the player's screen so that a new frame need carry only what differs.
 * changed_rect finds the area, frame_pixels takes its indices, and paint then records it; paint
 * comes last because the other two compare with the screen as it was before. They compare colours,
 * not indices, since palettes may differ between pictures.
 */
#include "host/capture/gif_canvas.h"

#include <algorithm>
#include <stdexcept>

namespace host {

GifPicture::GifPicture(const ScaledPicture& picture, NearestColour& nearest)
    : width(picture.width()), height(picture.height()), indices(picture.indices(nearest)), palette(picture.palette()) {}

GifCanvas::GifCanvas(int width, int height)
    : width_(width), height_(height), shown_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

GifRect GifCanvas::changed_rect(const GifPicture& picture) const {
    if (!painted_) return {0, 0, width_, height_};
    int left = width_, right = -1, top = height_, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const Rgb8* row = &shown_[static_cast<std::size_t>(y * width_)];
        for (int x = 0; x < width_; ++x) {
            if (row[x] == picture.colour_at(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Rows are visited downwards, so the latest differing row is the lowest and needs no
            // max.
            bottom = y;
        }
    }
    // No pixel differed. Otherwise both edges are inclusive: changes from x = 3 to x = 7 give a
    // width of 5.
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint8_t> GifCanvas::frame_pixels(const GifPicture& picture, const GifRect& rect,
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
            if (painted_ && shown_[static_cast<std::size_t>(y * width_ + x)] == picture.colour_at(x, y)) ++unchanged;
        }
    transparent = -1;
    // Fewer than a quarter unchanged stays opaque: of 100 pixels, 24 return here and 25 go on.
    // Before the first paint the count is 0, so a non-empty rectangle never reaches the second
    // comparison.
    if (unchanged * 4 < pixels.size()) return pixels;
    // A rectangle that uses all 256 indices has none to spare and stays opaque.
    const auto free_index = std::find(used.begin(), used.end(), false);
    if (free_index == used.end()) return pixels;
    transparent = static_cast<int>(free_index - used.begin());
    std::size_t i = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++i)
            if (shown_[static_cast<std::size_t>(y * width_ + x)] == picture.colour_at(x, y))
                pixels[i] = static_cast<std::uint8_t>(transparent);
    return pixels;
}

void GifCanvas::paint(const GifPicture& picture, const GifRect& rect) {
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x)
            shown_[static_cast<std::size_t>(y * width_ + x)] = picture.colour_at(x, y);
    painted_ = true;
}

}  // namespace host
