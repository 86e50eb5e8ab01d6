/*
 * Turns a colour into L*a*b* by undoing the sRGB curve, mixing the linear components into XYZ
 * scaled to the white point, and combining their lab_f values.
 */
#include "picture/cie_lab.h"

#include <cmath>

namespace drowsmere::picture {
namespace {

// The straight piece for small t meets the cube root at t = delta cubed, where both give 6/29.
double lab_f(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3.0 * delta * delta) + 4.0 / 29.0;
}

double srgb_decode(std::uint8_t v) {
    const double e = v / 255.0;
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}

}  // namespace

Lab lab_of(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const double r = srgb_decode(red), g = srgb_decode(green), b = srgb_decode(blue);
    // Each divisor is its row's sum, so white gives 1 three times: L* 100, a* and b* 0.
    const double fx = lab_f((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047);
    const double fy = lab_f(0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
    const double fz = lab_f((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab lab_of(const Rgb6& colour) {
    using drowsmere::tools::expand_dac_component;
    return lab_of(expand_dac_component(colour.red), expand_dac_component(colour.green),
                  expand_dac_component(colour.blue));
}

}  // namespace drowsmere::picture
