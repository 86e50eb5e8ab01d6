#pragma once
// The picture a GIF player shows, and what a new scan-out changes on it.
// Its logical screen is the recording screen (monitor/recording_screen.h).
//
// Where the sharp scaling blends two picture lines (640x480 from 320x200:
// rows 2.4 times), the blend is shown by the nearest colour of the frame's
// palette, so that a frame keeps one colour table of 256.
#include <cstdint>
#include <vector>

#include "monitor/recording_screen.h"

namespace host {

// A picture as the GIF shows it: one index of its palette at each point.
struct GifPicture {
    // `nearest` of the picture's palette.
    GifPicture(const ScaledPicture& picture, NearestColour& nearest);
    std::uint8_t index_at(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
    Rgb8 colour_at(int x, int y) const { return palette[index_at(x, y)]; }

    int width, height;
    std::vector<std::uint8_t> indices;
    std::array<Rgb8, 256> palette;
};

struct GifRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const GifRect&, const GifRect&) = default;
};

// What the player shows after the frames written so far.
class GifCanvas {
public:
    GifCanvas(int width, int height);
    // The smallest rectangle outside which `picture` shows what the screen
    // already shows; the whole screen for the first picture.
    GifRect changed_rect(const GifPicture& picture) const;
    // The indices of `rect` to encode. Where a good share of it already shows
    // the right colour, those pixels get an index the rectangle does not use
    // otherwise, made transparent (`transparent`, else -1): long runs of one
    // index cost a GIF next to nothing.
    std::vector<std::uint8_t> frame_pixels(const GifPicture& picture, const GifRect& rect, int& transparent) const;
    void paint(const GifPicture& picture, const GifRect& rect);

private:
    int width_, height_;
    bool painted_ = false;
    std::vector<Rgb8> shown_;
};

}  // namespace host
