#pragma once
// What the PCX harness holds the reader to, kept apart from the code under
// test so that it is not instrumented for coverage.
#include <cstddef>
#include <cstdint>

#include "toolkit/picture.h"

namespace fuzz {

inline constexpr std::uint8_t guard_byte = 0xA5;

// Fills the part of the pixel block's window that lies beyond the block.
void guard_window(std::uint8_t* pixels);
// Aborts unless `picture` holds what `file` describes and the guard is intact.
void check_loaded(const std::uint8_t* file, std::size_t size, const drowsmere::Picture& picture);

}  // namespace fuzz
