#pragma once
// The program's one random number generator. It is never seeded, so every run
// draws the same sequence: state = state * 214013 + 2531011 (mod 2^32), and
// each draw returns bits 16-30 of the new state (0 to 32767).
#include <cstdint>

namespace drowsmere {

extern std::uint32_t random_state;  // 1 when the program starts

std::uint16_t next_random();

}  // namespace drowsmere
