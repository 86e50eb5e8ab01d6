#pragma once
// Nearest-neighbour scaling, done while the picture's palette indices become
// the window's colours: each pixel of the area shows the picture pixel under
// its centre. Along a side of `area` pixels showing `picture` of them, area
// pixel i shows picture pixel floor((2i + 1) * picture / (2 * area)).
//
// Done here rather than by the renderer: SDL's software renderer spends most
// of a present stretching the picture pixel by pixel; here each area line is
// made once from a column map and a line that repeats the one above is a copy.
#include <cstdint>
#include <vector>

#include "host/window/window_sharp_scaler.h"
#include "monitor/frame_image.h"

namespace host {

class NearestScaler {
public:
    // For a picture of `picture_width` x `picture_height` shown on an area of
    // `width` x `height` (all at least 1).
    NearestScaler(int picture_width, int picture_height, int width, int height);

    int width() const { return static_cast<int>(columns_.size()); }
    int height() const { return static_cast<int>(rows_.size()); }
    bool fits(int picture_width, int picture_height, int width, int height) const {
        return picture_width_ == picture_width && picture_height_ == picture_height && this->width() == width &&
               this->height() == height;
    }

    // A run of area lines, as the window hands them to the desktop.
    using Band = SharpScaler::Band;
    // The area lines that show any of picture lines `first` to `last`.
    Band band_for(int first, int last) const;

    // Writes the scaled picture as 0x00RRGGBB pixels, `pitch` bytes a line,
    // `out` at the area's first line: the whole area, or only the lines of
    // `band`.
    void scale(const IndexedImage& picture, std::uint8_t* out, int pitch) const;
    void scale(const IndexedImage& picture, std::uint8_t* out, int pitch, Band band) const;

    // The picture pixel each of `area_size` pixels along a side shows.
    static std::vector<int> source_map(int picture_size, int area_size);

private:
    void scale_line(const std::uint8_t* source, const std::uint32_t* colours, std::uint32_t* out) const;

    int picture_width_, picture_height_;
    std::vector<int> columns_, rows_;
    // Across, an area a whole multiple of the picture (640 of 320) is each
    // pixel repeated this many times: one colour lookup a picture pixel.
    // 0 otherwise.
    int repeat_across_ = 0;
};

}  // namespace host
