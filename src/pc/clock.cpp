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

static_assert(timeline::longest_run_seconds == 84 * 3600, "the line below says how long a run may be");
ClockAtItsEnd::ClockAtItsEnd()
    : std::runtime_error(
          "the program's time has reached 84 hours (3.5 days), as far as the virtual PC's clock counts: the run "
          "stops here") {}

RealClock::RealClock(std::function<void(SteadyTime)> sleep)
    : origin_(std::chrono::steady_clock::now()), sleep_(std::move(sleep)) {
    if (!sleep_) sleep_ = sleep_until_or_signal;
}

namespace {

// Rounded up, so that the steady moment of t is never before t.
std::chrono::nanoseconds nanoseconds_of(Time t) {
    const Wide ns = (static_cast<Wide>(t) * 1'000'000'000 + timeline::units_per_second - 1) / timeline::units_per_second;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

}  // namespace

Time RealClock::show_time_at(SteadyTime s) const {
    if (held_) return held_at_;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(s - origin_);
    // Widen before scaling: nanoseconds x 3e13 units per second overflows 64 bits.
    const Wide units = static_cast<Wide>(elapsed.count()) * timeline::units_per_second / 1'000'000'000;
    return static_cast<Time>(units);
}

Time RealClock::now() const { return held_ ? held_at_ : reached_; }

RealClock::SteadyTime RealClock::steady_time_of(Time t) const {
    if (held_) return t <= held_limit_ ? SteadyTime::min() : SteadyTime::max();
    return origin_ + nanoseconds_of(t);
}

bool RealClock::move_held_to(Time t) {
    if (t > held_limit_) {
        sleep_(SteadyTime::max());
        return false;
    }
    held_at_ = t;
    return true;
}

bool RealClock::pass_to(Time t) {
    check_within_reach(t);
    if (t <= now()) return true;
    if (held_) return move_held_to(t);
    reached_ = t;
    return true;
}

bool RealClock::wait_until(Time t) {
    check_within_reach(t);
    if (t <= now()) return true;
    if (held_) return move_held_to(t);
    const SteadyTime due = steady_time_of(t);
    if (std::chrono::steady_clock::now() < due) {
        sleep_(due);
        if (std::chrono::steady_clock::now() < due) return false;
    }
    // The moment waited for is the moment the program sees, however late the
    // host woke: a busy-waiting program would have seen the change as it
    // happened, so one late wake-up never costs it a tick.
    reached_ = t;
    return true;
}

void RealClock::hold() {
    if (held_) return;
    held_at_ = reached_;
    held_limit_ = held_at_;
    held_ = true;
}

void RealClock::release() {
    if (!held_) return;
    // The origin that makes now() the held moment at once (rounded so that
    // time never steps back).
    origin_ = std::chrono::steady_clock::now() - nanoseconds_of(held_at_);
    reached_ = held_at_;
    held_ = false;
}

void RealClock::advance_held_to(Time t) {
    if (held_ && t > held_limit_) held_limit_ = t;
}

}  // namespace pc
