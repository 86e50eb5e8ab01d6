/*
 * Pure arithmetic on pixel sizes, with no state kept between calls. letterbox and square_pixels
 * try a whole-number factor first and fall back to a shrunken area when it comes out as 0, while
 * fit_4_3 leaves its sums to four_by_three_area. Integer division drops fractions, so an area can
 * be a pixel short of its exact shape.
 */
#include "host/window/window_geometry.h"

#include <algorithm>
#include <cstdint>

#include "monitor/sharp_scaling.h"

namespace host {
namespace {

constexpr int unit_width = 320;
constexpr int unit_height = 240;

PixelRect centred(int width, int height, int area_width, int area_height) {
    return {(width - area_width) / 2, (height - area_height) / 2, area_width, area_height};
}

}  // namespace

PixelRect picture_size_at_scale(int scale) { return {0, 0, unit_width * scale, unit_height * scale}; }

int comfortable_scale(int width, int height) {
    constexpr int smallest = 2;
    if (width <= 0 || height <= 0) return smallest;
    // 90% of each side, in 64 bits: any size a desktop reports.
    const std::int64_t room_width = std::int64_t{width} * 9 / 10, room_height = std::int64_t{height} * 9 / 10;
    // The tighter side decides: 1920x1080 leaves 1728x972, which holds 5 steps across but 4 down,
    // so the scale is 4.
    const std::int64_t fits = std::min(room_width / unit_width, room_height / unit_height);
    constexpr std::int64_t largest = 16;  // as --scale allows
    return static_cast<int>(std::clamp<std::int64_t>(fits, smallest, largest));
}

PixelRect letterbox(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const int scale = std::min(width / unit_width, height / unit_height);
    if (scale >= 1) return centred(width, height, unit_width * scale, unit_height * scale);
    // Too small for a whole step: the widest 4:3 area that fits, at least a pixel.
    const int area_width = std::max(1, std::min(width, height * 4 / 3));
    // Taken from the already rounded width: 200x100 gives 133 across and then 99 down, placed at x
    // 33, y 0.
    const int area_height = std::max(1, std::min(height, area_width * 3 / 4));
    return centred(width, height, area_width, area_height);
}

PixelRect fit_4_3(int width, int height) {
    const ScreenRect area = four_by_three_area(width, height);
    return {area.x, area.y, area.width, area.height};
}

PixelRect square_pixels(int width, int height, int picture_width, int picture_height) {
    if (width <= 0 || height <= 0 || picture_width <= 0 || picture_height <= 0) return {};
    const int factor = std::min(width / picture_width, height / picture_height);
    if (factor >= 1) return centred(width, height, picture_width * factor, picture_height * factor);
    const std::int64_t w = width, h = height;
    // In 64 bits because the product of two sizes can pass an int. A 320x200 picture in 300x300
    // takes all 300 across and 187 down, with y at 56.
    std::int64_t area_width = std::min(w, h * picture_width / picture_height);
    std::int64_t area_height = area_width * picture_height / picture_width;
    area_width = std::max<std::int64_t>(1, area_width);
    area_height = std::max<std::int64_t>(1, std::min(h, area_height));
    return centred(width, height, static_cast<int>(area_width), static_cast<int>(area_height));
}

}  // namespace host
