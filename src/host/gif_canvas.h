#pragma once
// The picture a GIF player shows, and what a new scan-out changes on it.
//
// A GIF has one logical screen for all its frames, but the monitor shows two
// sizes: 320x200 in mode 13h and the 720x400 text page. Both go on a 640x400
// screen: 13h with every pixel doubled both ways, the text page with the 8
// left columns of each 9x16 cell, as the VGA's 8-dot text mode showed it (the
// 9th column is blank but for line drawing, which then ends a dot short).
// Nothing is resampled, so every colour stays exact, nothing is left to a
// player's resampling, and the picture has the proportions people know from
// a VGA monitor.
#include <cstdint>
#include <vector>

#include "host/frame_image.h"

namespace host {

inline constexpr int gif_screen_width = 640;
inline constexpr int gif_screen_height = 400;

struct GifRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const GifRect&, const GifRect&) = default;
};

// A scan-out picture placed on the logical screen.
class ScaledPicture {
public:
    explicit ScaledPicture(IndexedImage image);
    std::uint8_t index_at(int x, int y) const { return scaled_[static_cast<std::size_t>(y * gif_screen_width + x)]; }
    Rgb8 colour_at(int x, int y) const { return image_.palette[index_at(x, y)]; }
    const std::array<Rgb8, 256>& palette() const { return image_.palette; }
    // True when both show the same colour at every point of the screen.
    bool looks_like(const ScaledPicture& other) const;

private:
    IndexedImage image_;
    std::vector<std::uint8_t> scaled_;  // the indices on the whole screen
};

// What the player shows after the frames written so far.
class GifCanvas {
public:
    GifCanvas();
    // The smallest rectangle outside which `picture` shows what the screen
    // already shows; the whole screen for the first picture.
    GifRect changed_rect(const ScaledPicture& picture) const;
    // The indices of `rect` to encode. Where a good share of it already shows
    // the right colour, those pixels get an index the rectangle does not use
    // otherwise, made transparent (`transparent`, else -1): long runs of one
    // index cost a GIF next to nothing.
    std::vector<std::uint8_t> frame_pixels(const ScaledPicture& picture, const GifRect& rect, int& transparent) const;
    void paint(const ScaledPicture& picture, const GifRect& rect);

private:
    bool painted_ = false;
    std::vector<Rgb8> shown_;
};

}  // namespace host
