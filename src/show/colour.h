#pragma once
// The show's own DAC helpers.
#include <cstdint>

namespace show {

// Writes one DAC entry without touching the pixel mask first.
void set_colour(std::uint8_t index, int red, int green, int blue);
// Entries 0-63 become a gray ramp (the show itself does not call it).
void gray_ramp();

}  // namespace show
