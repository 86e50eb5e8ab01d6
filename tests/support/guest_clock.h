#pragma once
// The clock a guest's waits are checked against, in the timeline's units,
// with the retrace and tick periods the tests work out on their own: a test
// says `using namespace guest_clock;` and reckons in frames and ticks.
#include "pc/timeline.h"
#include "support/guest_run.h"
#include "support/vga_timing.h"

namespace guest_clock {

using pc::Time;
using testing_support::GuestMachine;
using testing_support::units_per_second;
inline constexpr Time frame = testing_support::retrace_units;
inline constexpr Time tick = testing_support::tick_units;

}  // namespace guest_clock
