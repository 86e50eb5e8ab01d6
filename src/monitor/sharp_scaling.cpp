#include "monitor/sharp_scaling.h"

#include <algorithm>
#include <cmath>

namespace host {

std::vector<ScaleTap> sharp_taps(int picture_size, int area_size) {
    // The smallest whole factor at which the repeated picture reaches the area.
    const int factor = std::max(1, (area_size + picture_size - 1) / picture_size);
    const int repeated = picture_size * factor;
    std::vector<ScaleTap> out(static_cast<std::size_t>(area_size));
    for (int i = 0; i < area_size; ++i) {
        // The centre of area pixel i on the repeated picture, in its pixels'
        // own coordinates (pixel k spans k - 0.5 to k + 0.5).
        const double at = (i + 0.5) * repeated / area_size - 0.5;
        const double below = std::floor(at);
        int first = static_cast<int>(below), second = first + 1;
        double weight = at - below;
        if (first < 0) first = second = 0, weight = 0;
        if (second >= repeated) second = repeated - 1;
        ScaleTap& tap = out[static_cast<std::size_t>(i)];
        tap.first = first / factor;
        tap.second = second / factor;
        tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround(weight * 256));
        if (tap.weight == 0) tap.second = tap.first;
        if (tap.weight == 256) tap.first = tap.second, tap.weight = 0;
    }
    return out;
}

ScreenRect four_by_three_area(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // 64-bit: a size times 4 cannot overflow, whatever size a desktop reports.
    const std::int64_t w = width, h = height;
    std::int64_t area_width = w, area_height = h;
    if (h * 4 <= w * 3) area_width = std::min(w, (h * 8 + 3) / 6);
    else area_height = std::min(h, (w * 6 + 4) / 8);
    const int aw = static_cast<int>(std::max<std::int64_t>(1, area_width));
    const int ah = static_cast<int>(std::max<std::int64_t>(1, area_height));
    return {(width - aw) / 2, (height - ah) / 2, aw, ah};
}

}  // namespace host
