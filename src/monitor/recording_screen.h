#pragma once
// The screen the recorders put the monitor's pictures on.
//
// A recording has one screen size for all its frames (a GIF's logical
// screen, a video's frame), but the monitor shows two sizes: 320x200 in mode
// 13h and the 720x400 text page. Both are sharp-scaled (monitor/
// sharp_scaling.h) onto the screen's 4:3 area, the rest of it black, so that
// every player shows the proportions people know from a VGA monitor:
//
// - Square pixels (GIF and animated PNG always, videos of a size asked for):
//   640x480 by default, mode 13h doubled across and 2.4 times down.
// - The monitor's pixels (the videos' default): 640x400, each pixel 5/6 as
//   wide as it is tall, which the file says: mode 13h is every pixel doubled
//   both ways and nothing is resampled, so every colour stays exact.
//
// Where the area is narrower than the 720 dots of the text page, the page
// is the 8 left columns of each 9x16 cell, as the VGA's 8-dot text mode
// showed it (the 9th column is blank but for line drawing, which then ends a
// dot short): 640 across stays exact instead of being squeezed from 720.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "monitor/frame_image.h"
#include "monitor/sharp_scaling.h"

namespace host {

inline constexpr int recording_canvas_width = 640;
inline constexpr int recording_canvas_height = 480;

struct RecordingScreen {
    int width = recording_canvas_width, height = recording_canvas_height;
    ScreenRect area{0, 0, recording_canvas_width, recording_canvas_height};  // where the picture goes
    bool monitor_pixels = false;  // 5:6 pixels, not square
    friend bool operator==(const RecordingScreen&, const RecordingScreen&) = default;
};

// `width` x `height` square pixels, the picture on the largest 4:3 area.
RecordingScreen square_pixel_screen(int width, int height);
// 640x400 of the monitor's own 5:6 pixels, the picture on all of it.
RecordingScreen monitor_pixel_screen();

// The palette index nearest to a colour (by the distance in 8-bit RGB; of
// equally near ones, the lowest index), for as many colours as are asked
// about while the palette stays: a blend of the sharp scaling shown in a
// picture of 256 colours.
class NearestColour {
public:
    explicit NearestColour(const std::array<Rgb8, 256>& palette);
    const std::array<Rgb8, 256>& palette() const { return palette_; }
    std::uint8_t index_of(Rgb8 colour);

private:
    std::array<Rgb8, 256> palette_;
    std::array<std::uint8_t, 256> by_red_;  // the indices, in order of red
    std::unordered_map<std::uint32_t, std::uint8_t> known_;
};

// A scan-out picture placed on a recording screen.
class ScaledPicture {
public:
    // Throws std::invalid_argument for an empty picture or screen.
    ScaledPicture(IndexedImage image, const RecordingScreen& screen);

    int width() const { return screen_.width; }
    int height() const { return screen_.height; }
    Rgb8 colour_at(int x, int y) const { return colours_[static_cast<std::size_t>(y * screen_.width + x)]; }
    // Every colour, row by row.
    const std::vector<Rgb8>& colours() const { return colours_; }
    // The palette index that shows the point: the picture's own where the
    // point is one picture pixel, else the index of the palette's nearest
    // colour to the blend (or the black bars) there, from `nearest`, which
    // must be of this picture's palette.
    std::uint8_t index_at(int x, int y, NearestColour& nearest) const;
    // Every point's index so, row by row.
    std::vector<std::uint8_t> indices(NearestColour& nearest) const;
    const std::array<Rgb8, 256>& palette() const { return image_.palette; }
    // True when both show the same colour at every point of the screen.
    bool looks_like(const ScaledPicture& other) const;

private:
    IndexedImage image_;
    RecordingScreen screen_;
    std::vector<ScaleTap> columns_, rows_;
    std::vector<Rgb8> colours_;  // the whole screen
};

}  // namespace host
