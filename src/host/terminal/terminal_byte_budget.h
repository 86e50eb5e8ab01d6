#pragma once
// How many bytes the terminal front end may write: a steady rate, with a
// reserve for one screenful at a time. Each screenful is paid for when it is
// queued; while the budget is overdrawn no new one is drawn (pictures are
// dropped, the show goes on), so over any stretch of time the average stays
// at the rate whatever the size of the terminal and however fast it reads.
#include <algorithm>
#include <chrono>
#include <cstddef>

namespace host {

class ByteBudget {
public:
    using Clock = std::chrono::steady_clock;
    ByteBudget(double bytes_per_second, double reserve_bytes) : rate_(bytes_per_second), reserve_(reserve_bytes) {}

    // The moment from which a screenful may be drawn.
    Clock::time_point ready_at(Clock::time_point now) {
        refill(now);
        if (balance_ >= 0) return now;
        return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(-balance_ / rate_));
    }
    void spend(std::size_t bytes, Clock::time_point now) {
        refill(now);
        balance_ -= static_cast<double>(bytes);
    }

private:
    void refill(Clock::time_point now) {
        if (started_) balance_ = std::min(reserve_, balance_ + rate_ * std::chrono::duration<double>(now - last_).count());
        else balance_ = reserve_;
        started_ = true;
        last_ = now;
    }

    double rate_, reserve_;
    double balance_ = 0;
    bool started_ = false;
    Clock::time_point last_{};
};

}  // namespace host
