#pragma once
// When each picture of a recording starts and how long it stays, in the
// centiseconds a GIF counts in. Times are rounded from the start of the
// recording, not frame by frame, so the rounding never adds up: the GIF ends
// within half a centisecond of the show.
//
// Players treat a delay of 0 or 1 centisecond as "as fast as you like" and
// stretch it to a tenth of a second, so no picture is given less than 2: a
// picture that would be replaced sooner is dropped for the one that replaces
// it, which takes over its start.
#include <cstdint>
#include <optional>

#include "pc/timeline.h"

namespace host {

inline constexpr int gif_min_delay_cs = 2;

// Centiseconds from `origin` to `t`, rounded to the nearest.
constexpr std::int64_t centiseconds_between(pc::Time origin, pc::Time t) {
    // Whole seconds apart first: a day of time units times 200 would not fit in 64 bits.
    constexpr std::int64_t second = pc::timeline::units_per_second;
    const std::int64_t units = t - origin;
    return units / second * 100 + (units % second * 200 + second) / (2 * second);
}

class GifPacing {
public:
    // A new picture arrives at `t`. Returns the delay of the picture it
    // follows when that one is now complete (write it), or nothing when the
    // new picture replaces the held one (or is the first).
    std::optional<int> arrive(pc::Time t);
    // The recording ends at `t`: the delay of the picture still held.
    int end(pc::Time t) const;
    bool started() const { return started_; }

private:
    bool started_ = false;
    pc::Time origin_ = 0;
    std::int64_t held_start_cs_ = 0;
};

}  // namespace host
