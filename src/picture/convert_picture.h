#pragma once
// A PNG or JPEG file's bytes to a 320x200, 256-colour picture file: decoded,
// fitted to the screen, its colours chosen for the program that shows it
// (the show, with what it does to indexes, or any other); or art already
// made for 256 colours kept exactly as it is.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "picture/picture_decode.h"
#include "picture/screen_fit.h"
#include "picture/show_picture.h"
#include "picture/tone_choice.h"
#include "picture/tone_ramp.h"

namespace drowsmere::picture {

// Whose palette rules the picture keeps to.
enum class Target {
    show,  // the show's eye.dat: colours at 46-221, the rest as the show needs it
    any,   // a program of one's own: the whole palette is the picture's
};

struct ConvertOptions {
    Fit fit = Fit::crop;
    Focus focus = Focus::centre;  // for Fit::crop
    bool dither = true;
    Tone tone = Tone::colour;
    // For the show: `tone` is not used; the tone is chosen from the picture
    // (choose_show_tone), as the converter does when none is asked for.
    bool choose_tone = false;
    Target target = Target::show;
    // A 320x200 palette PNG's own indexes and palette, untouched: fit, tone,
    // dither and target do not apply.
    bool exact = false;
    DecodeLimits limits{};
};

struct Converted {
    ShowPicture picture;
    // What chose the tone, when options.choose_tone had it chosen.
    std::optional<ToneChoice> chosen;
};

// Throws BadPicture for a file it refuses.
Converted convert(std::span<const std::uint8_t> file, const ConvertOptions& options);
ShowPicture convert_picture(std::span<const std::uint8_t> file, const ConvertOptions& options);
// The 320x200 picture's colours, for the show or any program as
// options.target says.
ShowPicture quantize_for_show(const RgbImage& fitted, const ConvertOptions& options);

// The PCX file the toolkit's reader takes (320x200, 8 bits, run-length
// coded, the palette after the marker byte).
std::vector<std::uint8_t> encode_show_picture(const ShowPicture& picture);

}  // namespace drowsmere::picture
