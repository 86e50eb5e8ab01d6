#include "pc/clock.h"

#include <time.h>

namespace pc {
namespace {
// A product of nanoseconds and units per second needs more than 64 bits.
__extension__ typedef __int128 Wide;
}  // namespace

void sleep_until_or_signal(std::chrono::steady_clock::time_point until) {
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count();
    timespec at{};
    at.tv_sec = static_cast<time_t>(since_epoch / 1'000'000'000);
    at.tv_nsec = static_cast<long>(since_epoch % 1'000'000'000);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

RealClock::RealClock(std::function<void(SteadyTime)> sleep)
    : origin_(std::chrono::steady_clock::now()), sleep_(std::move(sleep)) {
    if (!sleep_) sleep_ = sleep_until_or_signal;
}

Time RealClock::now() const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_);
    // Widen before scaling: nanoseconds x 3e13 units per second overflows 64 bits.
    const Wide units = static_cast<Wide>(elapsed.count()) * timeline::units_per_second / 1'000'000'000;
    return static_cast<Time>(units);
}

RealClock::SteadyTime RealClock::steady_time_of(Time t) const {
    // Round up so that waking at the returned moment means now() >= t.
    const Wide ns = (static_cast<Wide>(t) * 1'000'000'000 + timeline::units_per_second - 1) / timeline::units_per_second;
    return origin_ + std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

bool RealClock::wait_until(Time t) {
    if (now() >= t) return true;
    sleep_(steady_time_of(t));
    return now() >= t;
}

}  // namespace pc
