#pragma once
// Art already made for 256 colours (a title screen, a sprite sheet) kept as
// it is: its own indexes and its own palette, nothing fitted, quantized or
// reordered, so that a program drawing with index 7 gets the artist's 7.
#include <cstdint>
#include <span>

#include "picture/picture_decode.h"
#include "picture/show_picture.h"

namespace drowsmere::picture {

// The DAC keeps 6 bits a component: the palette's 8-bit value >> 2, which is
// also what the toolkit's PCX reader does to what it reads.
constexpr std::uint8_t dac_component_of(std::uint8_t eight_bit) { return static_cast<std::uint8_t>(eight_bit >> 2); }

// A palette PNG of exactly 320x200 (the toolkit reads full-screen PCX
// pictures only, and sprite sheets are cut out of one): its indexes, and
// its palette at 6 bits; entries beyond the PNG's own palette are black.
// Throws BadPicture for anything else, saying what it is.
ShowPicture exact_picture(std::span<const std::uint8_t> file, const DecodeLimits& limits);

}  // namespace drowsmere::picture
