#pragma once
// Full colour: libimagequant (the library behind pngquant) picks the
// picture's 176 colours at the DAC's 6 bits a component and maps the pixels
// to them, with Floyd-Steinberg dithering unless it is turned off.
#include "picture/rgb_image.h"
#include "picture/show_picture.h"

namespace picture {

// `fitted` is the 320x200 picture.
ShowPicture quantize_colours(const RgbImage& fitted, bool dither);

// The shared last step of every quantization: `palette` (libimagequant's
// order, 8-bit components whose low 2 bits repeat the high ones) and
// `remapped` (indexes into it) become a show picture, colours sorted dark to
// light from index 46.
struct QuantizedColour {
    std::uint8_t red, green, blue;
};
ShowPicture arrange_for_show(std::span<const QuantizedColour> palette, std::span<const std::uint8_t> remapped);

}  // namespace picture
