#pragma once
// Integer sines by whole degree, scaled by 128, for the wobble's inner loop.
#include <array>
#include <cstdint>

namespace effects {

// Indexes 0-680: the wobble adds a row or column (up to 319) to a wave angle
// (up to 350), so the cycle is stored almost twice instead of reduced mod 360.
inline constexpr std::size_t sine_table_size = 681;

extern std::array<std::int16_t, sine_table_size> sine_table;

void build_sine_table();

}  // namespace effects
