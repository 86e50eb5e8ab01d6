#pragma once
#include "pc/dac.h"

namespace pc {

// The colours a VGA BIOS loads into the DAC on a mode set: the 16 EGA colours,
// a 16-step gray ramp, nine 24-hue rings (three brightnesses by three
// saturations) and eight blacks.
const Palette& vga_default_palette();

}  // namespace pc
