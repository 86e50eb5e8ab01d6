#pragma once
// The show's timeline on the page's clock (performance.now(), in
// milliseconds): retrace n is due n / 70.086 s after the start, plus every
// moment the show stood still. The show stands still while the person pauses
// it or while its tab is in the background, and goes on from the same moment.
#include <cstdint>

#include "pc/timeline.h"

namespace web {

enum class PauseReason { person, background };

class PageClock {
public:
    explicit PageClock(double start_ms) : start_ms_(start_ms) {}

    // The show's own time at page time `now_ms`; it does not move while paused.
    double show_ms(double now_ms) const;
    // True once the show's time has reached `t`. While running, it is the
    // very comparison with due_ms(), so that a wait until due_ms() ends it.
    bool reached(pc::Time t, double now_ms) const {
        return paused() ? show_ms(now_ms) >= pc::timeline::to_milliseconds(t) : now_ms >= due_ms(t);
    }
    // The page time at which `t` is due if the show runs on from here.
    double due_ms(pc::Time t) const { return start_ms_ + still_ms_ + pc::timeline::to_milliseconds(t); }

    void pause(PauseReason reason, double at_ms);
    void resume(PauseReason reason, double at_ms);
    bool paused() const { return person_ || background_; }
    bool paused_by(PauseReason reason) const { return reason == PauseReason::person ? person_ : background_; }

    // While paused: the show's time moves on by exactly one retrace.
    void step();

    // While paused: the show's time stands at the start of retrace `n`, before
    // or after where it stood; it goes on from there when resumed.
    void stand_at(std::uint64_t n);
    // The last retrace whose start the show's time has reached at `now_ms`:
    // the one whose picture a paused show holds.
    std::uint64_t reached_retrace(double now_ms) const;

    // A page that could not run for a while (a stalled tab, a debugger) finds
    // `t` long overdue: rather than race through the missed retraces, the show
    // goes on from here as if it had been paused. Returns true when it did.
    bool forgive_stall(pc::Time t, double now_ms);

    // How late a retrace may be before the show stops catching up.
    static constexpr double stall_limit_ms = 250.0;

private:
    void set(bool& flag, bool on, double at_ms);

    double start_ms_;
    double still_ms_ = 0.0;      // time the show has stood still, completed pauses
    double paused_since_ms_ = 0.0;
    bool person_ = false;
    bool background_ = false;
};

}  // namespace web
