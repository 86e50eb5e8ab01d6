#pragma once
// The character generator of the VGA's 80x25 text mode: 9x16 dot cells, with
// glyphs of 8 columns in the font and a 9th column the card adds itself.
// This is our own font, not a copy of any card's: codes 0-127 (the
// control-code pictures and ASCII) are drawn for the 16-row cell, the upper
// half (accented letters, line drawing, blocks, Greek and mathematical signs,
// in the IBM PC's order) is built from them and from drawings of its own.
#include <array>
#include <cstdint>

namespace pc {

inline constexpr int text_cell_width = 9;
inline constexpr int text_cell_height = 16;

// 256 glyphs of 16 bytes: byte k is pixel row k from the top, bit 7 is column 0.
const std::array<std::uint8_t, 256 * text_cell_height>& font8x16();

// The line-drawing codes C0h-DFh: the card repeats their 8th column into the
// 9th, so that lines and blocks join across cells; every other code has a
// dark 9th column, which keeps letters apart.
constexpr bool repeats_8th_column(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// Row `row` (0-15) of a cell as the monitor shows it: 9 bits, bit 8 is column 0.
std::uint16_t text_cell_row(std::uint8_t code, int row);

}  // namespace pc
