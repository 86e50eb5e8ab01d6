#include "picture/any_program_picture.h"

#include <algorithm>
#include <vector>

#include "picture/colour_quantize.h"
#include "picture/palette_remap.h"

namespace drowsmere::picture {
namespace {

constexpr int all_colours = 256;

ShowPicture colour_picture(const RgbImage& fitted, bool dither) {
    // The show's choice of colours, with the whole palette to spend.
    std::vector<Rgb6> colours = choose_dac_colours(fitted, all_colours);
    // Dark to light, so that a program's fades and index arithmetic see a
    // picture that is ordered; ties keep libimagequant's order.
    std::stable_sort(colours.begin(), colours.end(),
                     [](const Rgb6& a, const Rgb6& b) { return lightness(a) < lightness(b); });
    ShowPicture out;
    std::copy(colours.begin(), colours.end(), out.palette.begin());
    const std::vector<std::uint8_t> remapped = remap_to_palette(fitted, colours, dither);
    std::copy(remapped.begin(), remapped.end(), out.pixels.begin());
    return out;
}

// The show's toned picture with its ramp moved down to index 0: the same
// pixels, without the entries around it that only the show needs.
ShowPicture tone_picture(const RgbImage& fitted, Tone tone, bool dither) {
    const ShowPicture shown = quantize_tone(fitted, tone, dither);
    ShowPicture out;
    std::copy_n(shown.palette.begin() + first_picture_index, picture_colours, out.palette.begin());
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<std::uint8_t>(shown.pixels[i] - first_picture_index);
    return out;
}

}  // namespace

ShowPicture quantize_for_any_program(const RgbImage& fitted, Tone tone, bool dither) {
    return tone == Tone::colour ? colour_picture(fitted, dither) : tone_picture(fitted, tone, dither);
}

}  // namespace drowsmere::picture
