#pragma once
// A monitor's picture (packed RGB at its own size: 320x200 or the 720x400
// text page) as a recording puts it on its screen, and the points of that
// screen that show one picture pixel unblended, where every recording,
// GIF included, must show its colour exactly. (At a blend a GIF shows its
// palette's nearest colour, which the monitor's own tests hold.)
#include <cstdint>
#include <map>
#include <vector>

#include "monitor/recording_screen.h"
#include "monitor/sharp_scaling.h"

namespace video_testing {

struct CanvasPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // packed, the whole screen
    std::vector<bool> plain;        // one for each point
};

inline CanvasPicture on_canvas(const std::vector<std::uint8_t>& rgb, int width, int height,
                               const host::RecordingScreen& screen) {
    host::IndexedImage image{width, height, {}, {}};
    std::map<std::uint32_t, std::uint8_t> indices;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const std::uint32_t key = (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
        const auto [at, added] = indices.try_emplace(key, static_cast<std::uint8_t>(indices.size()));
        if (added) image.palette[at->second] = {rgb[i], rgb[i + 1], rgb[i + 2]};
        image.pixels.push_back(at->second);
    }
    const host::ScaledPicture picture(image, screen);
    CanvasPicture out{screen.width, screen.height, {}, {}};
    for (const host::Rgb8 c : picture.colours()) out.rgb.insert(out.rgb.end(), {c.red, c.green, c.blue});
    // Text below 720 across is its 8-dot page, 640 wide.
    const int page_width = width == 720 && screen.area.width < 720 ? 640 : width;
    const auto columns = host::sharp_taps(page_width, screen.area.width), rows = host::sharp_taps(height, screen.area.height);
    out.plain.assign(static_cast<std::size_t>(screen.width * screen.height), true);
    for (int y = 0; y < screen.area.height; ++y)
        for (int x = 0; x < screen.area.width; ++x)
            out.plain[static_cast<std::size_t>((screen.area.y + y) * screen.width + screen.area.x + x)] =
                rows[static_cast<std::size_t>(y)].weight == 0 && columns[static_cast<std::size_t>(x)].weight == 0;
    return out;
}

// The points of `shown` (packed RGB of the same screen) that differ from the
// picture's where it shows a picture pixel unblended.
inline int plain_points_differing(const CanvasPicture& want, const std::vector<std::uint8_t>& shown) {
    if (shown.size() != want.rgb.size()) return static_cast<int>(want.plain.size());
    int differing = 0;
    for (std::size_t i = 0; i < want.plain.size(); ++i)
        if (want.plain[i] && (shown[i * 3] != want.rgb[i * 3] || shown[i * 3 + 1] != want.rgb[i * 3 + 1] ||
                              shown[i * 3 + 2] != want.rgb[i * 3 + 2]))
            ++differing;
    return differing;
}

}  // namespace video_testing
