#include "tools/eye_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace drowsmere::tools {
namespace {

// CIE lightness of the picture's darkest and brightest tones.
constexpr double kDarkestLightness = 3.0;
constexpr double kBrightestLightness = 98.0;

struct HueKey {
    double lightness;
    double a;  // green (-) to red (+)
    double b;  // blue (-) to yellow (+)
};

// Which colour each lightness takes: picked from what the picture draws there.
constexpr std::array<HueKey, 12> kHueKeys{{
    {0.0, 0.0, 0.0},
    {8.0, 3.0, 4.0},     // lashes, pupil rim
    {18.0, 9.0, 14.0},   // iris rim, deep brown
    {30.0, 12.0, 26.0},  // iris
    {40.0, 15.0, 31.0},  // amber iris fibres
    {52.0, 21.0, 25.0},  // shadowed skin, caruncle
    {62.0, 22.0, 24.0},  // skin
    {70.0, 20.0, 23.0},
    {78.0, 15.0, 18.0},  // lit skin
    {86.0, 5.0, 6.0},    // eyeball in shade
    {93.0, 0.0, -1.0},
    {100.0, 0.0, 0.0},
}};

HueKey hue_at(double lightness) {
    for (std::size_t i = 1; i < kHueKeys.size(); ++i) {
        if (lightness <= kHueKeys[i].lightness) {
            const HueKey& lo = kHueKeys[i - 1];
            const HueKey& hi = kHueKeys[i];
            const double t = (lightness - lo.lightness) / (hi.lightness - lo.lightness);
            return {lightness, lo.a + (hi.a - lo.a) * t, lo.b + (hi.b - lo.b) * t};
        }
    }
    return kHueKeys.back();
}

double lab_f_inverse(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta ? t * t * t : 3.0 * delta * delta * (t - 4.0 / 29.0);
}

double srgb_encode(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

std::array<double, 3> lab_to_srgb(const HueKey& lab) {
    const double fy = (lab.lightness + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    const double x = 0.95047 * lab_f_inverse(fx);
    const double y = 1.00000 * lab_f_inverse(fy);
    const double z = 1.08883 * lab_f_inverse(fz);
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return {srgb_encode(r), srgb_encode(g), srgb_encode(b)};
}

double channel_sum(double lightness) {
    const auto rgb = lab_to_srgb(hue_at(lightness));
    return 63.0 * (rgb[0] + rgb[1] + rgb[2]);
}

// Across the picture's entries the lightness is spaced so that the summed
// DAC value climbs evenly: about one DAC step per entry, which is exactly
// what the ramp has to spend. Above and below, the few steps left are spread
// evenly in lightness.
double lightness_of_index(int index) {
    if (index <= kEyeDarkestIndex) {
        return kDarkestLightness * index / kEyeDarkestIndex;
    }
    if (index > kEyeBrightestIndex) {
        return kBrightestLightness +
               (100.0 - kBrightestLightness) * (index - kEyeBrightestIndex) / (255 - kEyeBrightestIndex);
    }
    const double low = channel_sum(kDarkestLightness);
    const double high = channel_sum(kBrightestLightness);
    const double goal = low + (high - low) * (index - kEyeDarkestIndex) / (kEyeBrightestIndex - kEyeDarkestIndex);
    double lo = kDarkestLightness;
    double hi = kBrightestLightness;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (channel_sum(mid) < goal ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

Palette make_eye_palette() {
    // Six bits a component leave only about 180 one-step increases between
    // black and white. Walking the ramp one DAC step at a time spends them so
    // that every entry the picture uses is a little brighter than the one
    // before it, and no component ever falls, whatever weights a luminance
    // uses. Where the ramp climbs slower than one step an entry, the step
    // goes to the component the colours just ahead need most, which keeps
    // the hue on course.
    constexpr int kLookAhead = 8;
    std::array<std::array<double, 3>, 256> wanted{};
    std::array<double, 3> highest{};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto rgb = lab_to_srgb(hue_at(lightness_of_index(static_cast<int>(i))));
        for (std::size_t k = 0; k < 3; ++k) {
            highest[k] = std::max(highest[k], rgb[k] * 63.0);
        }
        wanted[i] = highest;
    }

    Palette palette;
    std::array<int, 3> current{};
    for (int i = 0; i < 256; ++i) {
        const auto& now = wanted[static_cast<std::size_t>(i)];
        auto step_towards = [&](const std::array<double, 3>& goal, double least) {
            std::size_t behind = 3;
            for (std::size_t k = 0; k < 3; ++k) {
                if (current[k] < 63 && goal[k] - current[k] > least) {
                    least = goal[k] - current[k];
                    behind = k;
                }
            }
            if (behind != 3) {
                ++current[behind];
            }
            return behind != 3;
        };
        bool rose = false;
        while (step_towards(now, 0.5)) {
            rose = true;
        }
        if (!rose && i > kEyeDarkestIndex && i <= kEyeBrightestIndex) {
            step_towards(wanted[static_cast<std::size_t>(std::min(255, i + kLookAhead))], -1e9);
        }
        palette[static_cast<std::size_t>(i)] = Rgb6{static_cast<std::uint8_t>(current[0]),
                                                    static_cast<std::uint8_t>(current[1]),
                                                    static_cast<std::uint8_t>(current[2])};
    }
    return palette;
}

std::uint8_t eye_index_for_tone(double tone, double dither) {
    const double span = kEyeBrightestIndex - kEyeDarkestIndex;
    const long index = std::lround(kEyeDarkestIndex + std::clamp(tone, 0.0, 1.0) * span + dither);
    return static_cast<std::uint8_t>(std::clamp<long>(index, kEyeDarkestIndex, kEyeBrightestIndex));
}

}  // namespace drowsmere::tools
