/*
 * Maps RGB pixels to a given palette by handing libimagequant that palette as fixed colours. The
 * library numbers its palette in its own order, so its indexes are translated back to the caller's
 * at the end. One map from 8-bit colour to the caller's place serves both steps: it supplies the
 * fixed colours and later finds them again.
 */
#include "picture/palette_remap.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>

#include "picture/liq_handles.h"

namespace drowsmere::picture {
namespace {

using drowsmere::tools::expand_dac_component;

using Key = std::array<std::uint8_t, 3>;

void check(liq_error error, const char* what) {
    if (error != LIQ_OK) throw std::runtime_error(std::string("libimagequant could not ") + what);
}

}  // namespace

std::vector<std::uint8_t> opaque_rgba(const RgbImage& image) {
    std::vector<std::uint8_t> rgba(image.pixel_count() * 4);
    for (std::size_t i = 0; i < image.pixel_count(); ++i) {
        std::copy_n(image.rgb.data() + i * 3, 3, rgba.data() + i * 4);
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

std::vector<std::uint8_t> remap_to_palette(const RgbImage& image, std::span<const Rgb6> colours, bool dither) {
    // The upper bound also keeps each place within the one byte that an index has.
    if (colours.empty() || colours.size() > 256) throw std::invalid_argument("a palette has 1 to 256 colours");
    std::map<Key, std::uint8_t> place_of;
    // try_emplace keeps the first entry for a repeated colour: for A, B, A the map holds A at 0
    // and B at 1, and index 2 is never given out.
    for (std::size_t i = 0; i < colours.size(); ++i)
        place_of.try_emplace(Key{expand_dac_component(colours[i].red), expand_dac_component(colours[i].green),
                                 expand_dac_component(colours[i].blue)},
                             static_cast<std::uint8_t>(i));

    // libimagequant wants two colours at least; one needs no choosing.
    if (place_of.size() == 1) return std::vector<std::uint8_t>(image.pixel_count(), 0);

    // libimagequant reads these pixels through the pointer rather than copying them, so the buffer
    // has to outlive liq_image. Being declared earlier, it is destroyed later.
    const std::vector<std::uint8_t> rgba = opaque_rgba(image);
    const liq::Attr attr(liq_attr_create());
    if (!attr) throw std::runtime_error("libimagequant could not start");
    // The limit equals the number of distinct fixed colours, which leaves no room for colours of
    // the library's own.
    check(liq_set_max_colors(attr.get(), static_cast<int>(place_of.size())), "take the number of colours");
    const liq::Image liq_image(liq_image_create_rgba(attr.get(), rgba.data(), image.width, image.height, 0));
    if (!liq_image) throw std::runtime_error("libimagequant could not take the picture");
    for (const auto& [key, place] : place_of)
        check(liq_image_add_fixed_color(liq_image.get(), liq_color{key[0], key[1], key[2], 255}), "take the palette");
    liq_result* raw_result = nullptr;
    check(liq_image_quantize(liq_image.get(), attr.get(), &raw_result), "take the palette");
    const liq::Result result(raw_result);
    check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f), "set the dithering");
    std::vector<std::uint8_t> remapped(image.pixel_count());
    check(liq_write_remapped_image(result.get(), liq_image.get(), remapped.data(), remapped.size()), "map the pixels");

    // Fixed colours come back as given, in an order of libimagequant's own.
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<std::uint8_t> place_of_entry(palette->count);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        // The match is exact, with the same expanded 8-bit values that were handed in; a colour
        // even one step off would have no place in the caller's palette.
        const auto found = place_of.find(Key{c.r, c.g, c.b});
        if (found == place_of.end()) throw std::runtime_error("libimagequant changed a fixed colour");
        place_of_entry[i] = found->second;
    }
    for (std::uint8_t& index : remapped) {
        if (index >= place_of_entry.size()) throw std::runtime_error("libimagequant mapped a pixel past its palette");
        index = place_of_entry[index];
    }
    return remapped;
}

}  // namespace drowsmere::picture
