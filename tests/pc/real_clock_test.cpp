// The real clock that can be held: what a paused window and a page in a
// background tab rely on. The show's time stands still while held, goes on
// from the same moment when released, and can be moved on by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pc/clock.h"
#include "pc/timeline.h"

namespace {

using namespace std::chrono_literals;
using pc::RealClock;
using pc::Time;

constexpr Time ms = pc::timeline::units_per_second / 1000;

// A clock whose sleeps are recorded and never block: what the machine would
// wait for, without waiting.
struct RecordedSleeps {
    std::vector<RealClock::SteadyTime> asked;
    RealClock clock{[this](RealClock::SteadyTime until) { asked.push_back(until); }};
};

TEST(RealClock, HeldTimeStandsStillAndGoesOnFromTheSameMomentWhenReleased) {
    RealClock clock{nullptr};
    std::this_thread::sleep_for(5ms);
    clock.hold();
    EXPECT_TRUE(clock.held());
    const Time held = clock.now();
    EXPECT_GE(held, 5 * ms);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(clock.now(), held) << "no time passes while held";
    clock.release();
    EXPECT_FALSE(clock.held());
    const Time after = clock.now();
    EXPECT_GE(after, held) << "never back";
    EXPECT_LT(after, held + 20 * ms) << "the 30 ms held are not counted";
    std::this_thread::sleep_for(10ms);
    EXPECT_GE(clock.now(), after + 10 * ms) << "and it runs again";
}

TEST(RealClock, AWaitWhileHeldWaitsForTheReleaseNotForTheMoment) {
    RecordedSleeps s;
    s.clock.hold();
    const Time held = s.clock.now();
    EXPECT_FALSE(s.clock.wait_until(held + ms));
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0], RealClock::SteadyTime::max());
    EXPECT_TRUE(s.clock.wait_until(held)) << "a moment already reached needs no wait";
    EXPECT_EQ(s.asked.size(), 1u);
}

TEST(RealClock, AdvancingAHeldClockLetsEachWaitUpToThatMomentEndInOrder) {
    RecordedSleeps s;
    s.clock.hold();
    const Time held = s.clock.now();
    const Time step = held + 14 * ms;
    s.clock.advance_held_to(step);
    // Waits before the step end at once at their own moments, as on the virtual clock.
    EXPECT_TRUE(s.clock.wait_until(held + 3 * ms));
    EXPECT_EQ(s.clock.now(), held + 3 * ms);
    EXPECT_TRUE(s.clock.wait_until(step));
    EXPECT_EQ(s.clock.now(), step);
    EXPECT_TRUE(s.asked.empty());
    // The first wait beyond it waits again.
    EXPECT_FALSE(s.clock.wait_until(step + ms));
    EXPECT_EQ(s.clock.now(), step);
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0], RealClock::SteadyTime::max());
    // Never back; and without a hold, advancing does nothing.
    s.clock.advance_held_to(held);
    EXPECT_FALSE(s.clock.wait_until(step + ms));
    s.clock.release();
    const Time released = s.clock.now();
    EXPECT_GE(released, step);
    s.clock.advance_held_to(released + 1000 * ms);
    EXPECT_LT(s.clock.now(), released + 500 * ms);
}

TEST(RealClock, ShowTimeOfASteadyMomentFollowsTheMovedOrigin) {
    RealClock clock{nullptr};
    clock.hold();
    const Time held = clock.now();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(clock.show_time_at(std::chrono::steady_clock::now()), held);
    clock.release();
    const auto now = std::chrono::steady_clock::now();
    // The moment of the release is the held moment on the show's clock.
    EXPECT_NEAR(static_cast<double>(clock.show_time_at(now) - held), 0.0, static_cast<double>(5 * ms));
    EXPECT_GE(clock.steady_time_of(held + 10 * ms), now);
}

}  // namespace
