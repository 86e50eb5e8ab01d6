#include "picture/colour_quantize.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "picture/liq_handles.h"
#include "picture/screen_fit.h"

namespace picture {
namespace {

// The DAC keeps 6 bits of each component: libimagequant then spends its
// colours only on differences the VGA can show.
constexpr int dac_posterization_bits = 2;
// Slower than pngquant's default, for a slightly better palette: 64,000
// pixels take a fraction of a second either way.
constexpr int quantizer_speed = 3;

std::vector<std::uint8_t> opaque_rgba(const RgbImage& image) {
    std::vector<std::uint8_t> rgba(image.pixel_count() * 4);
    for (std::size_t i = 0; i < image.pixel_count(); ++i) {
        std::copy_n(image.rgb.data() + i * 3, 3, rgba.data() + i * 4);
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

void check(liq_error error, const char* what) {
    if (error != LIQ_OK) throw std::runtime_error(std::string("libimagequant could not ") + what);
}

}  // namespace

ShowPicture arrange_for_show(std::span<const QuantizedColour> palette, std::span<const std::uint8_t> remapped) {
    std::vector<Rgb6> colours;
    for (const QuantizedColour& c : palette)
        colours.push_back(Rgb6{static_cast<std::uint8_t>(c.red >> 2), static_cast<std::uint8_t>(c.green >> 2),
                               static_cast<std::uint8_t>(c.blue >> 2)});
    std::vector<std::size_t> order(colours.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Dark to light; equal lightness keeps the quantizer's order, so the
    // result does not depend on the sort's whims.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lightness(colours[a]) < lightness(colours[b]); });
    std::vector<Rgb6> sorted;
    std::vector<std::uint8_t> index_of(colours.size());
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        sorted.push_back(colours[order[rank]]);
        index_of[order[rank]] = static_cast<std::uint8_t>(first_picture_index + static_cast<int>(rank));
    }
    ShowPicture out;
    out.palette = show_palette(sorted);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        if (remapped[i] >= index_of.size()) throw std::runtime_error("libimagequant mapped a pixel past its palette");
        out.pixels[i] = index_of[remapped[i]];
    }
    return out;
}

ShowPicture quantize_colours(const RgbImage& fitted, bool dither) {
    const std::vector<std::uint8_t> rgba = opaque_rgba(fitted);
    const liq::Attr attr(liq_attr_create());
    if (!attr) throw std::runtime_error("libimagequant could not start");
    check(liq_set_max_colors(attr.get(), picture_colours), "take the number of colours");
    check(liq_set_min_posterization(attr.get(), dac_posterization_bits), "take the DAC's precision");
    check(liq_set_speed(attr.get(), quantizer_speed), "take its speed");
    const liq::Image image(liq_image_create_rgba(attr.get(), rgba.data(), fitted.width, fitted.height, 0));
    if (!image) throw std::runtime_error("libimagequant could not take the picture");
    liq_result* raw_result = nullptr;
    check(liq_image_quantize(image.get(), attr.get(), &raw_result), "choose the colours");
    const liq::Result result(raw_result);
    check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f), "set dithering");
    std::vector<std::uint8_t> remapped(fitted.pixel_count());
    check(liq_write_remapped_image(result.get(), image.get(), remapped.data(), remapped.size()), "map the pixels");
    // Read after remapping: libimagequant refines the palette while it maps.
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<QuantizedColour> colours;
    for (unsigned i = 0; i < palette->count; ++i)
        colours.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return arrange_for_show(colours, remapped);
}

}  // namespace picture
