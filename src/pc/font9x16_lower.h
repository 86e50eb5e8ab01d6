#pragma once
// The lower half of the text mode's font (codes 00h-7Fh: the control-code
// pictures, ASCII and the house sign), drawn for the 9x16 cell.
#include <array>
#include <cstdint>

#include "pc/font9x16.h"

namespace pc {

// 128 glyphs of 16 rows, bit 7 of a row being column 0.
std::array<std::uint8_t, 128 * text_cell_height> lower_half_glyphs();

}  // namespace pc
