#include "pc/paused_seek.h"

#include <cinttypes>
#include <cstdio>

#include "pc/machine.h"
#include "pc/timeline.h"

namespace pc {

std::uint64_t seek_target(std::uint64_t shown, SeekStep step) {
    const Time at = timeline::retrace_start(shown);
    switch (step) {
        case SeekStep::retrace_back: return shown == 0 ? 0 : shown - 1;
        case SeekStep::retrace_on: return shown + 1;
        case SeekStep::second_back:
            return at <= timeline::units_per_second
                       ? 0
                       : static_cast<std::uint64_t>((at - timeline::units_per_second) / timeline::frame_period);
        case SeekStep::second_on:
            return static_cast<std::uint64_t>((at + timeline::units_per_second) / timeline::frame_period);
        case SeekStep::to_start: return 0;
    }
    return shown;
}

bool seek_while_paused(Machine& machine, std::uint64_t target) {
    RealClock* clock = machine.real_clock();
    if (!clock || !clock->held()) return false;
    const std::uint64_t shown = machine.retraces_shown();
    if (target == shown) return false;
    if (target < shown) {
        machine.request_rewind(target);
    } else {
        // The machine delivers every retrace on the way, and the program runs
        // on to its next wait beyond the target's start.
        clock->advance_held_to(timeline::retrace_start(target));
    }
    return true;
}

std::string show_time_text(std::uint64_t retrace) {
    // In floating point: the exact start of a retrace far on (days of a
    // paused window, or the widest hint the corner must hold) is past what
    // the PC's integer time base can count.
    const double seconds = static_cast<double>(retrace) * timeline::to_seconds(timeline::frame_period);
    const auto centiseconds = static_cast<std::uint64_t>(seconds * 100.0);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ".%02" PRIu64, centiseconds / 6000, centiseconds / 100 % 60,
                  centiseconds % 100);
    return text;
}

}  // namespace pc
