#pragma once
// A picture for a program of one's own rather than the show: no entry of the
// palette is kept back for anything the show does, so a colour picture has
// up to all 256 colours, sorted dark to light from index 0.
#include "picture/rgb_image.h"
#include "picture/show_picture.h"
#include "picture/tone_ramp.h"

namespace drowsmere::picture {

// `fitted` is the 320x200 picture. Colour: up to 256 colours, each rounded
// to the DAC's 6 bits a component, darkest at 0; entries no colour needs
// stay black. A tone: its ramp from black at 0 to white at 175, the entries
// above it black, free for the program's own colours.
ShowPicture quantize_for_any_program(const RgbImage& fitted, Tone tone, bool dither);

}  // namespace drowsmere::picture
