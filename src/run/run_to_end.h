#pragma once
// The one run of a program on a booted machine, shared by the process entry
// and the web page: the program runs until it returns or makes the DOS exit
// call, and every display attached then finishes with its status.
#include <cstdint>

#include "pc/machine.h"
#include "pc/timeline.h"
#include "run/program_info.h"

namespace run {

// How long the screen a program leaves stays up when no retrace has shown
// it yet: half a second, in whole retraces of the 70 Hz timeline.
inline constexpr std::uint64_t end_screen_retraces =
    static_cast<std::uint64_t>((pc::timeline::units_per_second + pc::timeline::frame_period) /
                               (2 * pc::timeline::frame_period));

// Returns the program's exit status: what it returned, modulo 256 as the
// DOS exit call takes it, or what it gave that call. A stop asked for on the
// way (pc::ProgramStopped) and a display's failure leave it as exceptions,
// with no display finished: the caller abandons them.
//
// Where the program's screen at its end differs from the last picture
// scanned out (it printed, drew or switched modes after its last retrace),
// the machine runs on: the next retrace shows that screen and the displays
// finish end_screen_retraces later, so every recording, export and window
// ends on it. A program whose last picture was already shown ends at once.
int run_to_end(pc::Machine& machine, const drowsmere::ProgramInfo& program);

}  // namespace run
