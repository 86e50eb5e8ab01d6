#include "picture/tone_ramp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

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

Tint tint_of(Tone tone) {
    switch (tone) {
        case Tone::sepia: return {70.0, 22.0};
        case Tone::blue: return {255.0, 24.0};
        case Tone::green: return {140.0, 26.0};
        case Tone::gray:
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

// The tone at lightness L (0-100) in DAC units (0-63, fractional).
std::array<double, 3> tone_at(const Tint& tint, double l) {
    const double chroma = tint.chroma * std::sin(pi * l / 100.0);
    const double a = chroma * std::cos(tint.hue_degrees * pi / 180.0);
    const double b = chroma * std::sin(tint.hue_degrees * pi / 180.0);
    const double fy = (l + 16.0) / 116.0;
    const double x = 0.95047 * lab_f_inverse(fy + a / 500.0);
    const double y = lab_f_inverse(fy);
    const double z = 1.08883 * lab_f_inverse(fy - b / 200.0);
    return {63.0 * srgb_encode(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
            63.0 * srgb_encode(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
            63.0 * srgb_encode(0.0556434 * x - 0.2040259 * y + 1.0572252 * z)};
}

}  // namespace

std::optional<Tone> tone_named(std::string_view name) {
    if (name == "colour" || name == "color") return Tone::colour;
    if (name == "gray" || name == "grey") return Tone::gray;
    if (name == "sepia") return Tone::sepia;
    if (name == "blue") return Tone::blue;
    if (name == "green") return Tone::green;
    return std::nullopt;
}

std::vector<Rgb6> tone_ramp(Tone tone) {
    // The curve black -> hue -> white, sampled finely, each component never
    // falling (a running maximum), so that the walk below can follow it.
    const Tint tint = tint_of(tone);
    constexpr int samples = 4096;
    std::vector<std::array<double, 3>> curve(samples + 1);
    std::array<double, 3> highest{};
    for (int s = 0; s <= samples; ++s) {
        const auto c = tone_at(tint, 100.0 * s / samples);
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

ShowPicture quantize_tone(const RgbImage& fitted, Tone tone, bool dither) {
    using drowsmere::tools::expand_dac_component;
    const std::vector<Rgb6> ramp = tone_ramp(tone);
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
