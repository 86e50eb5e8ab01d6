#pragma once
// The machine's notion of "now". Both clocks follow the same timelines; they
// differ only in what a wait costs: the virtual clock jumps, the real clock
// sleeps until the moment arrives.
#include <chrono>
#include <functional>
#include <stdexcept>

#include "pc/timeline.h"

namespace pc {

// Sleeps until `until` on the monotonic clock (the steady clock's), or until a
// signal arrives: unlike std::this_thread::sleep_until it does not go back to
// sleep, so a stop request is seen at once.
void sleep_until_or_signal(std::chrono::steady_clock::time_point until);

// A wait beyond timeline::last_moment: the run cannot go on without its time
// wrapping round, so it stops there, with one line that says why.
class ClockAtItsEnd : public std::runtime_error {
public:
    ClockAtItsEnd();
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual Time now() const = 0;
    // Waits for t. Returns true once now() >= t, false when woken early (a
    // signal, a front-end event); the caller then decides whether to go on.
    virtual bool wait_until(Time t) = 0;
    // Moves on to t as wait_until does, but for a moment that nobody outside
    // the program can tell from the one before it (no picture taken, no key
    // arriving in between): the real clock need not wait for it in real
    // time. A held clock still holds.
    virtual bool pass_to(Time t) { return wait_until(t); }
    virtual bool is_real_time() const = 0;

protected:
    // Every wait starts here: throws ClockAtItsEnd for a moment the time base cannot go to.
    static void check_within_reach(Time t) {
        if (t > timeline::last_moment) throw ClockAtItsEnd();
    }
};

class VirtualClock final : public Clock {
public:
    Time now() const override { return now_; }
    bool wait_until(Time t) override {
        check_within_reach(t);
        if (t > now_) now_ = t;
        return true;
    }
    bool is_real_time() const override { return false; }

private:
    Time now_ = 0;
};

// The show's time on the real clock: the same timeline as the virtual clock,
// paced by the steady clock. The show's "now" moves only through waits, to
// the very moment waited for, once the steady clock has reached it (or at
// once, where the machine knows nothing can be seen before it): so a
// host that wakes a little late never shifts what the program sees (a tick
// that follows a retrace by a fraction of a millisecond is still seen to
// follow it), and a slow front end makes the show late, never different.
//
// The time since the origin can be held.
//
// Holding stops the show's time where it is (a paused window, a page in a
// background tab): now() stays put, every wait for a later moment waits until
// the clock is released, and on release the origin moves on by the time held,
// so the show goes on from the same moment and its timeline (retraces, ticks,
// keys at a given time) never sees the gap. While held, the held moment can be
// moved on by hand, one step of the show at a time.
//
// Only the machine's own thread calls these; a front end calls them from its
// event handling, which runs inside the machine's waits.
class RealClock final : public Clock {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    // `sleep` blocks until the given moment, or returns earlier when something
    // happened that the machine must look at (a front end handles its events
    // there). While the clock is held it is given SteadyTime::max().
    explicit RealClock(std::function<void(SteadyTime)> sleep);

    Time now() const override;
    bool wait_until(Time t) override;
    // Ends at once, at t, however far the steady clock is behind it: the
    // show runs ahead of real time until the next wait_until, which then
    // sleeps the longer.
    bool pass_to(Time t) override;
    bool is_real_time() const override { return true; }

    // When show time `t` comes on the steady clock; SteadyTime::max() while
    // held (unless the show may run on to `t`: then at once).
    SteadyTime steady_time_of(Time t) const;
    // The show's time at steady moment `s` (the held moment while held).
    Time show_time_at(SteadyTime s) const;

    void hold();
    void release();
    bool held() const { return held_; }
    // While held: the show may run on up to `t`, as on the virtual clock: each
    // wait up to `t` ends at once at its own moment, in order, and the first
    // wait beyond it waits for the release (or the next advance). So the show
    // passes through every moment before `t` just as it would have, and
    // stops at `t`. Ignored when not held; never moves back.
    void advance_held_to(Time t);

private:
    // While held: a wait up to the limit ends at once, one beyond it waits
    // for the release. Returns false for the latter.
    bool move_held_to(Time t);

    SteadyTime origin_;
    bool held_ = false;
    Time held_at_ = 0;
    Time held_limit_ = 0;  // how far the held show may run on
    Time reached_ = 0;     // the last moment a wait reached
    std::function<void(SteadyTime)> sleep_;
};

}  // namespace pc
