#pragma once
// Four ways to clear a finished screen, working on `screen` and the DAC and
// drawing from the program's one random generator: a palette fade to black,
// a random dissolve, a diagonal dissolve and a melt. None reads the keyboard.
#include <cstdint>

namespace drowsmere {

// The fade waits 2 ticks after each of its steps; the other three run at the
// speed of the processor unless a program asks them to stop for a retrace
// now and then, so that a person can watch them (0 = never, the default).
struct TransitionPacing {
    std::uint32_t points_per_retrace;  // the dissolves: plotted points between two waits
    std::uint32_t frames_per_retrace;  // the melt: frames between two waits
};
extern TransitionPacing transition_pacing;

// 30 steps over DAC entries 1-254: components above 5 drop by 3, the rest
// become 0; entries 0 and 255 keep their colours.
void palette_fade_out();
// 300,001 pixels set to 0 at random positions (y drawn first, then x).
void random_dissolve();
// A random start, then 100,000 pixels set to 0 stepping (17, 13); x wraps by
// 319 and y by 199, so column 0 and row 0 keep their pixels.
void diagonal_dissolve();
// The screen runs down in 160 two-pixel-wide columns over 1,799 frames.
void melt();

}  // namespace drowsmere
