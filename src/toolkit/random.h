#pragma once
// The program's one random number generator. It is never seeded, so every run
// draws the same sequence: state = state * 214013 + 2531011 (mod 2^32), and
// each draw returns bits 16-30 of the new state (0 to 32767).
#include <cstdint>
#include <span>

namespace drowsmere {

extern std::uint32_t random_state;  // 1 when the program starts

std::uint16_t next_random();
// As many draws as `draws` holds, in order: the same numbers and the same
// state after them as that many calls of next_random. Each state follows from
// the one eight draws before it, so eight chains of multiplications run side
// by side instead of one.
void next_randoms(std::span<std::uint16_t> draws);

}  // namespace drowsmere
