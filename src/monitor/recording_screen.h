#pragma once
// The screen both recorders put the monitor's pictures on.
//
// A recording has one screen size for all its frames (a GIF's logical
// screen, a video's frame), but the monitor shows two sizes: 320x200 in mode
// 13h and the 720x400 text page. Both go on a 640x400 screen: 13h with every pixel doubled both ways, the text page with the 8
// left columns of each 9x16 cell, as the VGA's 8-dot text mode showed it (the
// 9th column is blank but for line drawing, which then ends a dot short).
// Nothing is resampled, so every colour stays exact, nothing is left to a
// player's resampling, and the picture has the proportions people know from
// a VGA monitor.
#include <cstdint>
#include <vector>

#include "monitor/frame_image.h"

namespace host {

inline constexpr int recording_screen_width = 640;
inline constexpr int recording_screen_height = 400;

// A scan-out picture placed on the recording screen.
class ScaledPicture {
public:
    explicit ScaledPicture(IndexedImage image);
    std::uint8_t index_at(int x, int y) const { return scaled_[static_cast<std::size_t>(y * recording_screen_width + x)]; }
    Rgb8 colour_at(int x, int y) const { return image_.palette[index_at(x, y)]; }
    const std::array<Rgb8, 256>& palette() const { return image_.palette; }
    // True when both show the same colour at every point of the screen.
    bool looks_like(const ScaledPicture& other) const;

private:
    IndexedImage image_;
    std::vector<std::uint8_t> scaled_;  // the indices on the whole screen
};

}  // namespace host
