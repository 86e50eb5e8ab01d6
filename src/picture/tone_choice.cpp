/*
 * Picks between full colour and the picture's own tone by trying colour first and measuring how
 * its hues move under brightening. The second quantization runs only when that drift is over the
 * limit.
 */
#include "picture/tone_choice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "picture/cie_lab.h"
#include "picture/colour_quantize.h"

namespace drowsmere::picture {

double hue_drift(const ShowPicture& picture, int steps) {
    std::array<Lab, 256> seen{};
    for (std::size_t i = 0; i < seen.size(); ++i) seen[i] = lab_of(picture.palette[i]);
    // Pixels are stored row by row, so the first 140 * 320 = 44800 are the brightened rows.
    const auto count = static_cast<std::size_t>(brightened_rows * drowsmere::tools::kPcxWidth);
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int index = picture.pixels[i];
        // The show's brightening stops an index at 255.
        const Lab& from = seen[static_cast<std::size_t>(index)];
        const Lab& to = seen[static_cast<std::size_t>(std::min(index + steps, 255))];
        sum += std::hypot(to.a - from.a, to.b - from.b);
    }
    return sum / static_cast<double>(count);
}

ChosenTone choose_show_tone(const RgbImage& fitted, bool dither) {
    ShowPicture colour = quantize_colours(fitted, dither);
    const double drift = hue_drift(colour);
    if (drift <= most_colour_drift) return {std::move(colour), {Tone::colour, drift}};
    // The drift returned is still the rejected colour version's, not the own tone's.
    return {quantize_tone(fitted, Tone::own, dither), {Tone::own, drift}};
}

}  // namespace drowsmere::picture
