#pragma once
// The text mode's hardware cursor as the card draws it: an underline in the
// last two scan lines of the cell (the shape mode 03h sets), in the colour of
// the character under it, blinking from the card's own count of retraces.
#include <cstdint>

namespace pc {

inline constexpr int cursor_first_scan_line = 14;
inline constexpr int cursor_last_scan_line = 15;
inline constexpr std::uint64_t cursor_blink_retraces = 16;

// Lit for 16 retraces, dark for the next 16. Counting from the retrace number
// rather than a clock keeps every front end, and every export, in step.
constexpr bool cursor_lit(std::uint64_t retrace) { return (retrace / cursor_blink_retraces) % 2 == 0; }

}  // namespace pc
