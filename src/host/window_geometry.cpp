#include "host/window_geometry.h"

#include <algorithm>

namespace host {
namespace {

constexpr int unit_width = 320;
constexpr int unit_height = 240;

PixelRect centred(int width, int height, int area_width, int area_height) {
    return {(width - area_width) / 2, (height - area_height) / 2, area_width, area_height};
}

}  // namespace

PixelRect picture_size_at_scale(int scale) { return {0, 0, unit_width * scale, unit_height * scale}; }

PixelRect letterbox(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const int scale = std::min(width / unit_width, height / unit_height);
    if (scale >= 1) return centred(width, height, unit_width * scale, unit_height * scale);
    // Too small for a whole step: the widest 4:3 area that fits, at least a pixel.
    const int area_width = std::max(1, std::min(width, height * 4 / 3));
    const int area_height = std::max(1, std::min(height, area_width * 3 / 4));
    return centred(width, height, area_width, area_height);
}

}  // namespace host
