#pragma once
// Palette helpers on a range of DAC entries. A palette is an array of 256
// DacColours indexed by entry (as Picture::palette is): entry i takes
// palette[i]. A range is `count` entries from `first`; entries past 255 are
// left out. Every call that writes the DAC first waits for the start of a
// vertical retrace (wait_retrace) and then writes, so that each change lands
// between two frames and shows whole in the next.
#include <cstdint>

#include "toolkit/hardware.h"

namespace drowsmere {

// Reads the range from the DAC into palette[first..]; it does not wait.
void palette_get_range(DacColour* palette, std::uint8_t first, std::uint16_t count);
// One retrace, then the range from palette[first..].
void palette_set_range(const DacColour* palette, std::uint8_t first, std::uint16_t count);
// `steps` steps, each one retrace and then the whole range written. At step s
// (1 to steps) each component of entry i is
//   from[i] + (to[i] - from[i]) * s / steps, the division rounding toward zero,
// so the last step is exactly `to`. Steps of 0 count as 1.
void palette_fade_between(const DacColour* from, const DacColour* to, std::uint8_t first, std::uint16_t count,
                          std::uint16_t steps);
// palette_fade_between from black: component c of entry i is c * s / steps at step s.
void palette_fade_in(const DacColour* to, std::uint8_t first, std::uint16_t count, std::uint16_t steps);
// Rotates the colours of the range by `places` (any sign; taken modulo the
// range's size), read from the DAC: with places = 1 entry first + j + 1 takes
// the colour entry first + j had and the last entry's colour goes to `first`;
// a negative `places` turns the other way. One retrace, then the range written.
void palette_rotate(std::uint8_t first, std::uint16_t count, int places);

}  // namespace drowsmere
