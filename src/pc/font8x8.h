#pragma once
// The 8x8 character font the BIOS ROM carries for codes 0-127 (the graphics
// modes draw text with it).
#include <array>
#include <cstdint>

namespace pc {

// 128 glyphs of 8 bytes: byte k of a glyph is pixel row k from the top, bit 7 is the leftmost pixel.
inline constexpr std::size_t font8x8_glyph_count = 128;
extern const std::array<std::uint8_t, font8x8_glyph_count * 8> font8x8;

}  // namespace pc
