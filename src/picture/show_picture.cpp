/*
 * Lays out a full 256-entry palette around a picture's own colours and measures how light a colour
 * looks. The picture's colours sit unchanged in the middle, and rounded blends fill the entries on
 * either side. A DAC colour's lightness is found by widening it to 8 bits and using the sRGB
 * overload.
 */
#include "picture/show_picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace drowsmere::picture {
namespace {

constexpr Rgb6 black{0, 0, 0};
constexpr Rgb6 white{63, 63, 63};

std::uint8_t mix(std::uint8_t from, std::uint8_t to, double t) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
}

Rgb6 mix(const Rgb6& from, const Rgb6& to, double t) {
    return {mix(from.red, to.red, t), mix(from.green, to.green, t), mix(from.blue, to.blue, t)};
}

double linear(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

}  // namespace

double lightness(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const double y = 0.2126 * linear(red / 255.0) + 0.7152 * linear(green / 255.0) + 0.0722 * linear(blue / 255.0);
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    // The two branches meet at L* 8: 116 * 6/29 - 16 and 216/27 both give it.
    return y > epsilon ? 116.0 * std::cbrt(y) - 16.0 : kappa * y;
}

double lightness(const Rgb6& colour) {
    using drowsmere::tools::expand_dac_component;
    return lightness(expand_dac_component(colour.red), expand_dac_component(colour.green),
                     expand_dac_component(colour.blue));
}

Palette show_palette(std::span<const Rgb6> dark_to_light) {
    // front() and back() below need at least one colour, and more than 176 would run past entry
    // 221.
    if (dark_to_light.empty() || dark_to_light.size() > static_cast<std::size_t>(picture_colours))
        throw std::invalid_argument("a show picture has 1 to 176 colours");
    Palette palette{};
    const Rgb6 darkest = dark_to_light.front();
    const Rgb6 lightest = dark_to_light.back();
    // Entry 0 is exactly black; with a darkest red of 10, entry 23 gets 5.
    for (int i = 0; i < first_picture_index; ++i)
        palette[static_cast<std::size_t>(i)] = mix(black, darkest, i / double(first_picture_index));
    int index = first_picture_index;
    for (const Rgb6& colour : dark_to_light) palette[static_cast<std::size_t>(index++)] = colour;
    // With 176 colours this starts at 222 and reaches white at 253; with 100 it starts at 146 and
    // is white from 177, where min stops the blend overshooting 63.
    for (int step = 1; index <= 253; ++index, ++step)
        palette[static_cast<std::size_t>(index)] = mix(lightest, white, std::min(1.0, step / double(brighten_steps)));
    palette[254] = black;
    palette[255] = white;
    return palette;
}

}  // namespace drowsmere::picture
