#include "host/capture/gif_canvas.h"

#include <algorithm>
#include <stdexcept>

namespace host {

GifCanvas::GifCanvas() : shown_(static_cast<std::size_t>(gif_screen_width * gif_screen_height)) {}

GifRect GifCanvas::changed_rect(const ScaledPicture& picture) const {
    if (!painted_) return {0, 0, gif_screen_width, gif_screen_height};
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
    if (unchanged * 4 < pixels.size()) return pixels;
    const auto free_index = std::find(used.begin(), used.end(), false);
    if (free_index == used.end()) return pixels;
    transparent = static_cast<int>(free_index - used.begin());
    std::size_t i = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++i)
            if (shown_[static_cast<std::size_t>(y * gif_screen_width + x)] == picture.colour_at(x, y))
                pixels[i] = static_cast<std::uint8_t>(transparent);
    return pixels;
}

void GifCanvas::paint(const ScaledPicture& picture, const GifRect& rect) {
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x)
            shown_[static_cast<std::size_t>(y * gif_screen_width + x)] = picture.colour_at(x, y);
    painted_ = true;
}

}  // namespace host
