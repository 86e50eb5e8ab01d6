#pragma once
// The picture a GIF player shows, and what a new scan-out changes on it.
// Its logical screen is the recording screen (monitor/recording_screen.h).
#include <cstdint>
#include <vector>

#include "monitor/recording_screen.h"

namespace host {

inline constexpr int gif_screen_width = recording_screen_width;
inline constexpr int gif_screen_height = recording_screen_height;

struct GifRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const GifRect&, const GifRect&) = default;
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
