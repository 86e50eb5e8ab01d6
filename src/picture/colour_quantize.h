#pragma once
// Full colour: libimagequant (the library behind pngquant) chooses the
// picture's 176 colours; each is rounded to the DAC's 6 bits a component and
// the pixels are mapped to those, with Floyd-Steinberg dithering unless it
// is turned off.
#include <span>
#include <vector>

#include "picture/rgb_image.h"
#include "picture/show_picture.h"

namespace drowsmere::picture {

// At most `most` colours for `fitted`, each rounded to what the DAC shows and
// listed once, in libimagequant's order.
std::vector<Rgb6> choose_dac_colours(const RgbImage& fitted, int most);

// `fitted` is the 320x200 picture.
ShowPicture quantize_colours(const RgbImage& fitted, bool dither);

// `colours` in any order and `remapped` (indexes into them) as a show
// picture: colours sorted dark to light from index 46.
ShowPicture arrange_for_show(std::span<const Rgb6> colours, std::span<const std::uint8_t> remapped);

}  // namespace drowsmere::picture
