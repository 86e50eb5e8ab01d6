/*
 * Turns a picture file's bytes into palette indexes and those into PCX bytes. An exact request
 * bypasses decoding to RGB, fitting and quantizing; otherwise the fitted picture goes either to
 * the tone chooser or to one of three quantizers. Each route ends in a ShowPicture, so
 * encode_show_picture need not know which one was taken.
 */
#include "picture/convert_picture.h"

#include "picture/any_program_picture.h"
#include "picture/colour_quantize.h"
#include "picture/exact_picture.h"

namespace drowsmere::picture {

ShowPicture quantize_for_show(const RgbImage& fitted, const ConvertOptions& options) {
    // The target is tested before the tone because this quantizer takes the tone itself, colour or
    // single hue.
    if (options.target == Target::any) return quantize_for_any_program(fitted, options.tone, options.dither);
    if (options.tone == Tone::colour) return quantize_colours(fitted, options.dither);
    return quantize_tone(fitted, options.tone, options.dither);
}

Converted convert(std::span<const std::uint8_t> file, const ConvertOptions& options) {
    if (options.exact) return {exact_picture(file, options.limits), std::nullopt};
    const RgbImage fitted = fit_to_screen(decode_picture(file, options.limits), options.fit, options.focus);
    if (options.choose_tone && options.target == Target::show) {
        ChosenTone chosen = choose_show_tone(fitted, options.dither);
        return {std::move(chosen.picture), chosen.choice};
    }
    return {quantize_for_show(fitted, options), std::nullopt};
}

ShowPicture convert_picture(std::span<const std::uint8_t> file, const ConvertOptions& options) {
    return convert(file, options).picture;
}

std::vector<std::uint8_t> encode_show_picture(const ShowPicture& picture) {
    // The span has a fixed length, so picture.pixels must hold at least kPcxPixelCount bytes.
    return drowsmere::tools::encode_pcx(
        std::span<const std::uint8_t, drowsmere::tools::kPcxPixelCount>(picture.pixels.data(),
                                                                         drowsmere::tools::kPcxPixelCount),
        picture.palette);
}

}  // namespace drowsmere::picture
