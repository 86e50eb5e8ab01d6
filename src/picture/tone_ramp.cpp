#include "picture/tone_ramp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "picture/cie_lab.h"
#include "picture/palette_remap.h"

namespace drowsmere::picture {
namespace {

constexpr double pi = 3.14159265358979323846;

// A hue (CIE a*, b* direction) and its strongest chroma, reached in the
// middle tones and fading to none at black and white.
struct Tint {
    double hue_degrees;
    double chroma;
};

// A tone's colour at each whole lightness 0-100: CIE a* and b*.
using HueTable = std::array<std::array<double, 2>, 101>;

Tint tint_of(Tone tone) {
    switch (tone) {
        case Tone::sepia: return {70.0, 22.0};
        case Tone::blue: return {255.0, 24.0};
        case Tone::green: return {140.0, 26.0};
        case Tone::gray:
        case Tone::own:
        case Tone::colour: break;
    }
    return {0.0, 0.0};
}

double lab_f_inverse(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta ? t * t * t : 3.0 * delta * delta * (t - 4.0 / 29.0);
}

double srgb_encode(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

HueTable table_of(const Tint& tint) {
    HueTable table{};
    for (std::size_t l = 0; l < table.size(); ++l) {
        const double chroma = tint.chroma * std::sin(pi * static_cast<double>(l) / 100.0);
        table[l] = {chroma * std::cos(tint.hue_degrees * pi / 180.0), chroma * std::sin(tint.hue_degrees * pi / 180.0)};
    }
    return table;
}

// The picture's own hues: at each lightness, the mean a* and b* of its
// pixels of about that lightness, smoothed over neighbouring lightnesses
// and fading to gray towards black and white, as our eye's ramp does.
HueTable table_of(const RgbImage& picture) {
    std::array<std::array<double, 3>, 101> sums{};  // a, b, count
    for (std::size_t i = 0; i < picture.pixel_count(); ++i) {
        const std::uint8_t* p = picture.rgb.data() + i * 3;
        const Lab lab = lab_of(p[0], p[1], p[2]);
        const auto bin = static_cast<std::size_t>(std::clamp(std::lround(lab.lightness), 0L, 100L));
        sums[bin][0] += lab.a;
        sums[bin][1] += lab.b;
        sums[bin][2] += 1.0;
    }
    constexpr int reach = 8;
    HueTable table{};
    for (int l = 0; l <= 100; ++l) {
        double a = 0, b = 0, n = 0;
        for (int k = std::max(0, l - reach); k <= std::min(100, l + reach); ++k) {
            a += sums[static_cast<std::size_t>(k)][0];
            b += sums[static_cast<std::size_t>(k)][1];
            n += sums[static_cast<std::size_t>(k)][2];
        }
        const double fade = std::clamp(l / 15.0, 0.0, 1.0) * std::clamp((100 - l) / 8.0, 0.0, 1.0);
        table[static_cast<std::size_t>(l)] = n > 0 ? std::array<double, 2>{fade * a / n, fade * b / n}
                                                   : std::array<double, 2>{0.0, 0.0};
    }
    return table;
}

// The tone at lightness L (0-100) in DAC units (0-63, fractional).
std::array<double, 3> tone_at(const HueTable& table, double l) {
    const auto lo = static_cast<std::size_t>(std::clamp(std::floor(l), 0.0, 99.0));
    const double t = l - static_cast<double>(lo);
    const double a = table[lo][0] + (table[lo + 1][0] - table[lo][0]) * t;
    const double b = table[lo][1] + (table[lo + 1][1] - table[lo][1]) * t;
    const double fy = (l + 16.0) / 116.0;
    const double x = 0.95047 * lab_f_inverse(fy + a / 500.0);
    const double y = lab_f_inverse(fy);
    const double z = 1.08883 * lab_f_inverse(fy - b / 200.0);
    return {63.0 * srgb_encode(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
            63.0 * srgb_encode(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
            63.0 * srgb_encode(0.0556434 * x - 0.2040259 * y + 1.0572252 * z)};
}

std::vector<Rgb6> ramp_of(const HueTable& table);

}  // namespace

std::optional<Tone> tone_named(std::string_view name) {
    if (name == "colour" || name == "color") return Tone::colour;
    if (name == "gray" || name == "grey") return Tone::gray;
    if (name == "sepia") return Tone::sepia;
    if (name == "blue") return Tone::blue;
    if (name == "green") return Tone::green;
    if (name == "own") return Tone::own;
    return std::nullopt;
}

std::string_view name_of(Tone tone) {
    switch (tone) {
        case Tone::colour: return "colour";
        case Tone::gray: return "gray";
        case Tone::sepia: return "sepia";
        case Tone::blue: return "blue";
        case Tone::green: return "green";
        case Tone::own: return "own";
    }
    return "colour";
}

std::vector<Rgb6> tone_ramp(Tone tone) { return ramp_of(table_of(tint_of(tone))); }

std::vector<Rgb6> own_tone_ramp(const RgbImage& picture) { return ramp_of(table_of(picture)); }

namespace {

std::vector<Rgb6> ramp_of(const HueTable& table) {
    // The curve black -> hue -> white, sampled finely, each component never
    // falling (a running maximum), so that the walk below can follow it.
    constexpr int samples = 4096;
    std::vector<std::array<double, 3>> curve(samples + 1);
    std::array<double, 3> highest{};
    for (int s = 0; s <= samples; ++s) {
        const auto c = tone_at(table, 100.0 * s / samples);
        for (std::size_t k = 0; k < 3; ++k) highest[k] = std::max(highest[k], c[k]);
        curve[static_cast<std::size_t>(s)] = highest;
    }
    curve.back() = {63.0, 63.0, 63.0};

    // Black to white is 189 single DAC steps; the ramp spends them over its
    // 175 intervals, one or two an entry, each time on the component that
    // lags the curve most, so the hue stays on course and every entry is
    // lighter than the one before.
    constexpr int total_steps = 3 * 63;
    std::vector<Rgb6> ramp;
    std::array<int, 3> current{};
    std::size_t s = 0;
    for (int entry = 0; entry < picture_colours; ++entry) {
        const int goal = (total_steps * entry + (picture_colours - 1) / 2) / (picture_colours - 1);
        auto sum = [](const std::array<double, 3>& c) { return c[0] + c[1] + c[2]; };
        while (s < curve.size() - 1 && sum(curve[s]) < goal) ++s;
        while (current[0] + current[1] + current[2] < goal) {
            std::size_t behind = 0;
            double most = -1e9;
            for (std::size_t k = 0; k < 3; ++k)
                if (current[k] < 63 && curve[s][k] - current[k] > most) {
                    most = curve[s][k] - current[k];
                    behind = k;
                }
            ++current[behind];
        }
        ramp.push_back(Rgb6{static_cast<std::uint8_t>(current[0]), static_cast<std::uint8_t>(current[1]),
                            static_cast<std::uint8_t>(current[2])});
    }
    return ramp;
}

}  // namespace

ShowPicture quantize_tone(const RgbImage& fitted, Tone tone, bool dither) {
    using drowsmere::tools::expand_dac_component;
    const std::vector<Rgb6> ramp = tone == Tone::own ? own_tone_ramp(fitted) : tone_ramp(tone);
    std::vector<double> ramp_lightness;
    for (const Rgb6& c : ramp) ramp_lightness.push_back(lightness(c));

    // Each pixel becomes the tone at its own lightness, between two steps of
    // the ramp; the dithering then mixes those two.
    RgbImage toned(fitted.width, fitted.height);
    for (std::size_t i = 0; i < fitted.pixel_count(); ++i) {
        const std::uint8_t* p = fitted.rgb.data() + i * 3;
        const double l = lightness(p[0], p[1], p[2]);
        const auto above = std::upper_bound(ramp_lightness.begin(), ramp_lightness.end(), l);
        std::size_t hi = static_cast<std::size_t>(above - ramp_lightness.begin());
        hi = std::clamp<std::size_t>(hi, 1, ramp.size() - 1);
        const std::size_t lo = hi - 1;
        const double t = std::clamp((l - ramp_lightness[lo]) / (ramp_lightness[hi] - ramp_lightness[lo]), 0.0, 1.0);
        auto channel = [&](std::uint8_t a, std::uint8_t b) {
            const double from = expand_dac_component(a), to = expand_dac_component(b);
            return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
        };
        std::uint8_t* out = toned.rgb.data() + i * 3;
        out[0] = channel(ramp[lo].red, ramp[hi].red);
        out[1] = channel(ramp[lo].green, ramp[hi].green);
        out[2] = channel(ramp[lo].blue, ramp[hi].blue);
    }

    const std::vector<std::uint8_t> steps = remap_to_palette(toned, ramp, dither);
    ShowPicture out;
    out.palette = show_palette(ramp);
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<std::uint8_t>(first_picture_index + steps[i]);
    return out;
}

}  // namespace drowsmere::picture
