#pragma once
// Guest code run from the moment of boot on a fresh virtual-clock machine,
// with every scan-out kept and, when asked, a key press arriving at a given
// time.
#include <functional>
#include <utility>

#include "support/guest_run.h"

namespace testing_support {

struct RecordedRun {
    GuestResult result;
    std::vector<RecordedFrame> frames;    // every scan-out
    std::vector<RecordedFrame> distinct;  // those that differ from the one before
};

inline constexpr pc::Time no_key = -1;

inline RecordedRun run_recorded(const std::function<void()>& code, pc::Time key_at = no_key,
                                pc::MachineConfig config = {}, Ending expected = returns) {
    GuestMachine guest(std::move(config));
    RecordingDisplay display;
    guest.machine.attach(display);
    if (key_at != no_key) guest.machine.keyboard().schedule(key_at, {0x39, ' '});
    RecordedRun run;
    run.result = guest.run(code, expected);
    run.distinct = display.distinct();
    run.frames = std::move(display.frames);
    return run;
}

}  // namespace testing_support
