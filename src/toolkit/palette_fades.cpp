/*
 * Reads, writes, fades and rotates a range of DAC entries, cut off at entry 255. Fades and
 * rotations work out their colours in a local array before waiting for the retrace, so that only
 * port writes follow it. Arrays are indexed by DAC entry, not by position in the range, so even a
 * short range needs a palette that reaches its last entry.
 */
#include "toolkit/palette_fades.h"

#include <algorithm>
#include <array>

namespace drowsmere {

namespace {

constexpr int dac_entries = 256;

// The number of entries of the range that exist.
int entries_from(std::uint8_t first, std::uint16_t count) { return std::min<int>(count, dac_entries - first); }

// Multiplying before dividing keeps the fraction: from 10 to 3 in 4 steps, step 1 gives 10 + (-7 /
// 4) = 9 and step 4 exactly 3.
std::uint8_t between(std::uint8_t from, std::uint8_t to, int step, int steps) {
    // C++ division truncates toward zero, whichever way the component moves.
    return static_cast<std::uint8_t>(from + (to - from) * step / steps);
}

void write_range(const DacColour* palette, std::uint8_t first, int entries) {
    for (int i = first; i < first + entries; ++i) set_dac_entry(static_cast<std::uint8_t>(i), &palette[i]);
}

}  // namespace

void palette_get_range(DacColour* palette, std::uint8_t first, std::uint16_t count) {
    const int entries = entries_from(first, count);
    for (int i = first; i < first + entries; ++i) get_dac_entry(static_cast<std::uint8_t>(i), &palette[i]);
}

void palette_set_range(const DacColour* palette, std::uint8_t first, std::uint16_t count) {
    // An empty range still waits for one retrace.
    wait_retrace();
    write_range(palette, first, entries_from(first, count));
}

void palette_fade_between(const DacColour* from, const DacColour* to, std::uint8_t first, std::uint16_t count,
                          std::uint16_t steps) {
    const int entries = entries_from(first, count);
    // Zero steps would leave the loop unrun and the palette unchanged; as 1, the fade jumps
    // straight to its target.
    const int total = std::max<int>(steps, 1);
    std::array<DacColour, dac_entries> step_colours{};
    for (int step = 1; step <= total; ++step) {
        for (int i = first; i < first + entries; ++i)
            step_colours[i] = {between(from[i].red, to[i].red, step, total),
                               between(from[i].green, to[i].green, step, total),
                               between(from[i].blue, to[i].blue, step, total)};
        wait_retrace();
        write_range(step_colours.data(), first, entries);
    }
}

void palette_fade_in(const DacColour* to, std::uint8_t first, std::uint16_t count, std::uint16_t steps) {
    const std::array<DacColour, dac_entries> black{};
    palette_fade_between(black.data(), to, first, count, steps);
}

void palette_rotate(std::uint8_t first, std::uint16_t count, int places) {
    const int entries = entries_from(first, count);
    std::array<DacColour, dac_entries> now{};
    std::array<DacColour, dac_entries> turned{};
    palette_get_range(now.data(), first, static_cast<std::uint16_t>(entries));
    // ((places % n) + n) % n is the non-negative turn for either sign.
    const int turn = entries > 0 ? (places % entries + entries) % entries : 0;
    // A second array keeps colours from being overwritten before they are moved. With first = 16,
    // 4 entries and places = -1 the turn is 3: entry 16's colour goes to 19, and entry 17's to 16.
    for (int j = 0; j < entries; ++j) turned[first + (j + turn) % entries] = now[first + j];
    wait_retrace();
    write_range(turned.data(), first, entries);
}

}  // namespace drowsmere
