#pragma once
// Large block letters made of shaded 10x10 beads, redrawn every frame with a
// fresh random jitter and never cleared, so the banner shimmers and thickens.
// Its shades come from the default palette's gray ramp (entries 16-29), which
// the show saves before the picture's palette replaces it and then writes to
// entries 32-45, the indexes the beads are drawn with.
#include <array>
#include <cstdint>

#include "toolkit/hardware.h"

namespace effects {

inline constexpr std::uint8_t banner_ramp_first = 16;
inline constexpr std::size_t banner_ramp_size = 14;
using BannerRamp = std::array<drowsmere::DacColour, banner_ramp_size>;

// DAC entries 16-29, read while the default palette is still loaded.
BannerRamp save_banner_ramp();
// The saved ramp into DAC entries 32-45.
void write_banner_ramp(const BannerRamp& ramp);

// `frames` frames of text block `block` with its first text row at screen row
// `top`, drawn into double_buffer; returns early once a key is waiting.
void bead_banner(std::uint8_t block, std::uint16_t top, std::uint16_t frames);
// One frame's drawing (two random draws per cell), without its present.
void draw_bead_banner(std::uint8_t block, std::uint16_t top);

}  // namespace effects
