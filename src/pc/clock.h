#pragma once
// The machine's notion of "now". Both clocks follow the same timelines; they
// differ only in what a wait costs: the virtual clock jumps, the real clock
// sleeps until the moment arrives.
#include <chrono>
#include <functional>

#include "pc/timeline.h"

namespace pc {

// Sleeps until `until` on the monotonic clock (the steady clock's), or until a
// signal arrives: unlike std::this_thread::sleep_until it does not go back to
// sleep, so a stop request is seen at once.
void sleep_until_or_signal(std::chrono::steady_clock::time_point until);

class Clock {
public:
    virtual ~Clock() = default;
    virtual Time now() const = 0;
    // Waits for t. Returns true once now() >= t, false when woken early (a
    // signal, a front-end event); the caller then decides whether to go on.
    virtual bool wait_until(Time t) = 0;
    virtual bool is_real_time() const = 0;
};

class VirtualClock final : public Clock {
public:
    Time now() const override { return now_; }
    bool wait_until(Time t) override {
        if (t > now_) now_ = t;
        return true;
    }
    bool is_real_time() const override { return false; }

private:
    Time now_ = 0;
};

class RealClock final : public Clock {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    // `sleep` blocks until the given moment, or returns earlier when something
    // happened that the machine must look at (a front end handles its events there).
    explicit RealClock(std::function<void(SteadyTime)> sleep);

    Time now() const override;
    bool wait_until(Time t) override;
    bool is_real_time() const override { return true; }

    SteadyTime steady_time_of(Time t) const;
    SteadyTime origin() const { return origin_; }

private:
    SteadyTime origin_;
    std::function<void(SteadyTime)> sleep_;
};

}  // namespace pc
