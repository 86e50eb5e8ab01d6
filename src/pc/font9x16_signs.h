#pragma once
// The signs of the text font's upper half (the ligatures, currency, Greek
// letters, fractions and mathematical signs of the IBM PC's order), drawn
// for the 9x16 cell in the hand of the lower half.
#include <array>
#include <cstdint>

#include "pc/font9x16.h"

namespace pc {

struct DrawnSign {
    std::uint8_t code;
    std::array<std::uint8_t, text_cell_height> rows;  // bit 7 of a row is column 0
};

inline constexpr std::size_t drawn_sign_count = 48;

std::array<DrawnSign, drawn_sign_count> upper_half_signs();

}  // namespace pc
