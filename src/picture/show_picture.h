#pragma once
// The picture the show plays: 320x200 palette indexes and 256 DAC colours,
// laid out for what the show does to indexes.
//
// The show overwrites entries 32-45 with its banner's gray ramp; it brightens
// the top 140 rows by adding 1 to every index for 32 frames, so an index is
// seen in turn as each of the 32 entries above it; and it later makes 254
// black and 255 white while the picture is still on screen. So the
// picture's own pixels keep to 46-221: brightened 32 times they reach at
// most 253. Its colours are ordered dark to light, and the 32 entries above
// the lightest continue towards white, so that adding to an index always
// shows a lighter colour.
#include <cstdint>
#include <span>
#include <vector>

#include "tools/pcx/pcx_writer.h"

namespace drowsmere::picture {

using drowsmere::tools::Palette;
using drowsmere::tools::Rgb6;

inline constexpr int banner_first_index = 32;
inline constexpr int banner_last_index = 45;
inline constexpr int brighten_steps = 32;
inline constexpr int brightened_rows = 140;  // rows 0-139; below them the banner
inline constexpr int first_picture_index = banner_last_index + 1;       // 46
inline constexpr int last_picture_index = 253 - brighten_steps;          // 221
inline constexpr int picture_colours = last_picture_index - first_picture_index + 1;  // 176

struct ShowPicture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(drowsmere::tools::kPcxPixelCount, 0);
    Palette palette{};
};

// The whole 256-entry palette around the picture's colours, given dark to
// light (at most picture_colours): they go to 46 onwards; the 32 entries
// above the lightest climb from it to white and the rest up to 253 stay
// white; 0-45 climb from black to the darkest (only the show's closing fade
// passes through 4-25); 254 and 255 are the black and white the show gives
// them.
Palette show_palette(std::span<const Rgb6> dark_to_light);

// CIE lightness L* (0-100) of a DAC colour as the VGA shows it.
double lightness(const Rgb6& colour);
// Of an 8-bit sRGB colour.
double lightness(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace drowsmere::picture
