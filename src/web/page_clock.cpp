#include "web/page_clock.h"

namespace web {

double PageClock::show_ms(double now_ms) const {
    const double at = paused() ? paused_since_ms_ : now_ms;
    return at - start_ms_ - still_ms_;
}

void PageClock::set(bool& flag, bool on, double at_ms) {
    const bool was_paused = paused();
    flag = on;
    if (!was_paused && paused()) paused_since_ms_ = at_ms;
    // A resume stamped before the pause began (events out of order) adds nothing.
    if (was_paused && !paused() && at_ms > paused_since_ms_) still_ms_ += at_ms - paused_since_ms_;
}

void PageClock::pause(PauseReason reason, double at_ms) {
    set(reason == PauseReason::person ? person_ : background_, true, at_ms);
}

void PageClock::resume(PauseReason reason, double at_ms) {
    set(reason == PauseReason::person ? person_ : background_, false, at_ms);
}

void PageClock::step() {
    if (paused()) still_ms_ -= pc::timeline::to_milliseconds(pc::timeline::frame_period);
}

void PageClock::stand_at(std::uint64_t n) {
    if (!paused()) return;
    // A hair past the retrace's start, so that rounding never leaves the
    // show's time just short of it.
    constexpr double past_ms = 1e-3;
    still_ms_ = paused_since_ms_ - start_ms_ - (pc::timeline::to_milliseconds(pc::timeline::retrace_start(n)) + past_ms);
}

std::uint64_t PageClock::reached_retrace(double now_ms) const {
    const double show = show_ms(now_ms);
    const auto start_of = [](std::uint64_t n) { return pc::timeline::to_milliseconds(pc::timeline::retrace_start(n)); };
    if (show <= 0) return 0;
    // The division's guess is put right by the very comparison reached() makes.
    auto n = static_cast<std::uint64_t>(show / start_of(1));
    while (n > 0 && start_of(n) > show) --n;
    while (start_of(n + 1) <= show) ++n;
    return n;
}

bool PageClock::forgive_stall(pc::Time t, double now_ms) {
    if (paused()) return false;
    const double late = now_ms - due_ms(t);
    if (late <= stall_limit_ms) return false;
    still_ms_ += late;
    return true;
}

}  // namespace web
