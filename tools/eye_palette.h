#pragma once

// The eye picture's palette is one luminance ramp, dark to light, whose hue
// runs through the colours of the picture: near-black for the pupil and
// lashes, browns and amber for the iris, rosy and peach skin, then the
// off-white of the eyeball. The show brightens by adding to pixel indexes and
// fades by subtracting from them, which only looks right on such a ramp.

#include <cstdint>

#include "tools/pcx/pcx_writer.h"

namespace drowsmere::tools {

// The picture keeps to these entries: below are the ones the show overwrites
// with its gray ramp, above is the headroom the show's 32 brightening steps
// climb into.
inline constexpr int kEyeDarkestIndex = 46;
inline constexpr int kEyeBrightestIndex = 221;

Palette make_eye_palette();

// Tone 0 (pupil black) .. 1 (highlight white) to a palette index in
// [kEyeDarkestIndex, kEyeBrightestIndex]; `dither` in -0.5..0.5 breaks up
// banding on slow gradients.
std::uint8_t eye_index_for_tone(double tone, double dither);

}  // namespace drowsmere::tools
