/*
 * Turns arrival times into frame delays, remembering only where the held picture starts, counted
 * from the first arrival.
 */
#include "host/capture/gif_pacing.h"

#include <algorithm>

namespace host {

std::optional<int> GifPacing::arrive(pc::Time t) {
    if (!started_) {
        started_ = true;
        origin_ = t;
        held_start_cs_ = 0;
        return std::nullopt;
    }
    const std::int64_t start = centiseconds_between(origin_, t);
    const std::int64_t delay = start - held_start_cs_;
    // With the held start at 10, an arrival at 11 returns nothing and leaves it; one at 13 returns
    // 3.
    if (delay < gif_min_delay_cs) return std::nullopt;
    held_start_cs_ = start;
    return static_cast<int>(delay);
}

int GifPacing::end(pc::Time t) const {
    const std::int64_t delay = centiseconds_between(origin_, t) - held_start_cs_;
    return static_cast<int>(std::max<std::int64_t>(delay, gif_min_delay_cs));
}

}  // namespace host
