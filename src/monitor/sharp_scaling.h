#pragma once
// The arithmetic of sharp scaling, shared by the window and the recordings:
// the picture as if each pixel were repeated by the smallest whole factor at
// which it reaches the area, then filtered linearly to the area. Every line
// of the area is then either one picture line in its own colours or, at an
// edge between two picture lines, one blend of the two; the same across.
// (From the largest factor that still fits, the filter would stretch each
// edge over more than one line, often two blended ones.)
#include <cstdint>
#include <vector>

namespace host {

// Where an area line (or column) takes its colour from: picture line
// `first`, blended towards `second` by weight/256 (0: `first` alone).
struct ScaleTap {
    int first = 0, second = 0;
    std::uint32_t weight = 0;
};

// One tap for each of the `area_size` lines (both sizes at least 1).
std::vector<ScaleTap> sharp_taps(int picture_size, int area_size);

// One 8-bit colour component of a blend: a + (b - a) * weight / 256.
constexpr std::uint8_t blend_component(std::uint8_t a, std::uint8_t b, std::uint32_t weight) {
    return static_cast<std::uint8_t>((a * (256 - weight) + b * weight) >> 8);
}

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The largest 4:3 area that fits in `width` x `height`, centred: the side
// that fills it is whole, the other the nearest to 4:3 (at least a pixel;
// empty for an empty screen). A VGA monitor showed every mode across a 4:3
// screen.
ScreenRect four_by_three_area(int width, int height);

}  // namespace host
