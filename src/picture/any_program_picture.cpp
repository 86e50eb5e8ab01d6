#include "picture/any_program_picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/liq_handles.h"
#include "picture/palette_remap.h"

namespace drowsmere::picture {
namespace {

constexpr int all_colours = 256;
// As the show's quantizer: a little slower than pngquant's default for a
// slightly better palette.
constexpr int quantizer_speed = 3;

void check(liq_error error, const char* what) {
    if (error != LIQ_OK) throw std::runtime_error(std::string("libimagequant could not ") + what);
}

// The same choice of colours as the show's, with the whole palette to
// spend: libimagequant's colours rounded to what the DAC shows, each once.
std::vector<Rgb6> choose_dac_colours(const RgbImage& fitted) {
    const std::vector<std::uint8_t> rgba = opaque_rgba(fitted);
    const liq::Attr attr(liq_attr_create());
    if (!attr) throw std::runtime_error("libimagequant could not start");
    check(liq_set_max_colors(attr.get(), all_colours), "take the number of colours");
    check(liq_set_speed(attr.get(), quantizer_speed), "take its speed");
    const liq::Image image(liq_image_create_rgba(attr.get(), rgba.data(), fitted.width, fitted.height, 0));
    if (!image) throw std::runtime_error("libimagequant could not take the picture");
    liq_result* raw_result = nullptr;
    check(liq_image_quantize(image.get(), attr.get(), &raw_result), "choose the colours");
    const liq::Result result(raw_result);
    const liq_palette* palette = liq_get_palette(result.get());
    auto dac = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * 63.0 / 255.0)); };
    std::vector<Rgb6> colours;
    for (unsigned i = 0; i < palette->count; ++i) {
        const Rgb6 c{dac(palette->entries[i].r), dac(palette->entries[i].g), dac(palette->entries[i].b)};
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    return colours;
}

ShowPicture colour_picture(const RgbImage& fitted, bool dither) {
    std::vector<Rgb6> colours = choose_dac_colours(fitted);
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
