#pragma once
// A PNG or JPEG file's bytes to the show's picture file: decoded, fitted to
// the screen, its colours chosen for what the show does to indexes.
#include <cstdint>
#include <span>
#include <vector>

#include "picture/picture_decode.h"
#include "picture/screen_fit.h"
#include "picture/show_picture.h"
#include "picture/tone_ramp.h"

namespace drowsmere::picture {

struct ConvertOptions {
    Fit fit = Fit::crop;
    bool dither = true;
    Tone tone = Tone::colour;
    DecodeLimits limits{};
};

// Throws BadPicture for a file it refuses.
ShowPicture convert_picture(std::span<const std::uint8_t> file, const ConvertOptions& options);
ShowPicture quantize_for_show(const RgbImage& fitted, const ConvertOptions& options);

// The PCX file the show's reader takes (320x200, 8 bits, run-length coded,
// the palette after the marker byte).
std::vector<std::uint8_t> encode_show_picture(const ShowPicture& picture);

}  // namespace drowsmere::picture
