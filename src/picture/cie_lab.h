#pragma once
// CIE L*a*b* (D65) of sRGB colours: the space in which the converter judges
// hues, since equal distances there look about equally different.
#include <cstdint>

#include "picture/show_picture.h"

namespace drowsmere::picture {

struct Lab {
    double lightness;  // L*, 0-100
    double a, b;       // a* (green to red), b* (blue to yellow)
};

Lab lab_of(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// A DAC colour as the VGA shows it.
Lab lab_of(const Rgb6& colour);

}  // namespace drowsmere::picture
