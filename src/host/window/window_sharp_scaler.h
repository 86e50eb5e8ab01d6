#pragma once
// Sharp scaling (monitor/sharp_scaling.h), done while the picture's palette
// indices become the window's colours.
//
// Done here rather than by the renderer: SDL's software renderer (the one
// machines without a GPU use) takes about 0.8 ms a frame for the repeat and
// the linear filter at 640x480, which more than doubled the window's CPU;
// here the plain lines are copies, and only the edge lines are blended.
#include <cstdint>
#include <span>
#include <vector>

#include "monitor/frame_image.h"
#include "monitor/sharp_scaling.h"

namespace host {

class SharpScaler {
public:
    // For a picture of `picture_width` x `picture_height` shown on an area of
    // `width` x `height` (all at least 1).
    SharpScaler(int picture_width, int picture_height, int width, int height);

    int width() const { return static_cast<int>(columns_.size()); }
    int height() const { return static_cast<int>(rows_.size()); }
    bool fits(int picture_width, int picture_height, int width, int height) const {
        return picture_width_ == picture_width && picture_height_ == picture_height && this->width() == width &&
               this->height() == height;
    }

    // A run of area lines: `count` lines from line `first`.
    struct Band {
        int first = 0, count = 0;
        friend bool operator==(const Band&, const Band&) = default;
    };
    // The area lines that show anything of picture lines `first` to `last`
    // (blends with their neighbours included): all that a change to those
    // lines changes in the area.
    Band band_for(int first, int last) const;

    // Writes the scaled picture as 0x00RRGGBB pixels, `pitch` bytes a line,
    // `out` at the area's first line: the whole area, or only the lines of
    // `band`.
    void scale(const IndexedImage& picture, std::uint8_t* out, int pitch);
    void scale(const IndexedImage& picture, std::uint8_t* out, int pitch, Band band);

    using Tap = ScaleTap;
    static std::vector<Tap> taps(int picture_size, int area_size) { return sharp_taps(picture_size, area_size); }

private:
    void scale_line(const IndexedImage& picture, const std::uint32_t* colours, int line, std::uint32_t* out) const;

    int picture_width_, picture_height_;
    std::vector<Tap> columns_, rows_;
    // Across, an area a whole multiple of the picture (640 of 320) is each
    // pixel repeated this many times, with no blend: the common case, done
    // one colour lookup a picture pixel. 0 otherwise.
    int repeat_across_ = 0;
    std::vector<std::uint32_t> line_a_, line_b_;  // two picture lines, scaled across
};

}  // namespace host
