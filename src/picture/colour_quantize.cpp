#include "picture/colour_quantize.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "picture/liq_handles.h"
#include "picture/palette_remap.h"

namespace drowsmere::picture {
namespace {

// A little slower than pngquant's default for a slightly better palette
// (0.3 s a picture); the slowest gains only 0.05 dB more for five times that.
constexpr int quantizer_speed = 3;

// libimagequant runs its loops on OpenMP threads, which spin between loops
// waiting for the next: on 320x200 pixels the waiting costs several times
// the work, the more the busier the machine, and one thread alone is as fast.
// Set through the runtime libimagequant itself brought in (looked up, not
// linked: a second runtime of our own would not be the one it asks), and
// nothing to do when it was built without one.
void quantize_on_one_thread() {
    using SetThreads = void (*)(int);
    if (void* set = ::dlsym(RTLD_DEFAULT, "omp_set_num_threads"))
        reinterpret_cast<SetThreads>(set)(1);
}

void check(liq_error error, const char* what) {
    if (error != LIQ_OK) throw std::runtime_error(std::string("libimagequant could not ") + what);
}

std::uint8_t nearest_dac(std::uint8_t component) {
    return static_cast<std::uint8_t>(std::lround(component * 63.0 / 255.0));
}

}  // namespace

// libimagequant's palette at 8 bits, each colour rounded to the nearest the
// DAC shows. (Its own posterization truncates instead; rounding afterwards
// measures 0.3 dB better.)
std::vector<Rgb6> choose_dac_colours(const RgbImage& fitted, int most) {
    const std::vector<std::uint8_t> rgba = opaque_rgba(fitted);
    quantize_on_one_thread();
    const liq::Attr attr(liq_attr_create());
    if (!attr) throw std::runtime_error("libimagequant could not start");
    check(liq_set_max_colors(attr.get(), most), "take the number of colours");
    check(liq_set_speed(attr.get(), quantizer_speed), "take its speed");
    const liq::Image image(liq_image_create_rgba(attr.get(), rgba.data(), fitted.width, fitted.height, 0));
    if (!image) throw std::runtime_error("libimagequant could not take the picture");
    liq_result* raw_result = nullptr;
    check(liq_image_quantize(image.get(), attr.get(), &raw_result), "choose the colours");
    const liq::Result result(raw_result);
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<Rgb6> colours;
    for (unsigned i = 0; i < palette->count; ++i) {
        const Rgb6 c{nearest_dac(palette->entries[i].r), nearest_dac(palette->entries[i].g),
                     nearest_dac(palette->entries[i].b)};
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    return colours;
}

ShowPicture arrange_for_show(std::span<const Rgb6> colours, std::span<const std::uint8_t> remapped) {
    std::vector<std::size_t> order(colours.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Dark to light; equal lightness keeps the given order, so the result
    // does not depend on the sort's whims.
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
    for (std::size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = index_of.at(remapped[i]);
    return out;
}

ShowPicture quantize_colours(const RgbImage& fitted, bool dither) {
    const std::vector<Rgb6> colours = choose_dac_colours(fitted, picture_colours);
    return arrange_for_show(colours, remap_to_palette(fitted, colours, dither));
}

}  // namespace drowsmere::picture
