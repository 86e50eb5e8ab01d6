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

double milliseconds_between(RealClock::SteadyTime from, RealClock::SteadyTime to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

TEST(RealClock, TheProgramsTimeMovesOnlyThroughWaitsToTheMomentWaitedFor) {
    RealClock clock{nullptr};
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clock.now(), 0) << "time passes for the program only while it waits";
    // Already past on the steady clock: the wait ends at once, at its own moment.
    EXPECT_TRUE(clock.wait_until(2 * ms));
    EXPECT_EQ(clock.now(), 2 * ms) << "the moment waited for, not the moment of waking";
    EXPECT_TRUE(clock.wait_until(20 * ms));
    EXPECT_EQ(clock.now(), 20 * ms);
    EXPECT_GE(std::chrono::steady_clock::now(), clock.steady_time_of(20 * ms)) << "never before its moment";
    EXPECT_TRUE(clock.wait_until(10 * ms)) << "a moment already reached";
    EXPECT_EQ(clock.now(), 20 * ms) << "never back";
}

TEST(RealClock, HeldTimeStandsStillAndGoesOnFromTheSameMomentWhenReleased) {
    RealClock clock{nullptr};
    ASSERT_TRUE(clock.wait_until(5 * ms));
    clock.hold();
    EXPECT_TRUE(clock.held());
    EXPECT_EQ(clock.now(), 5 * ms);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(clock.now(), 5 * ms) << "no time passes while held";
    clock.release();
    EXPECT_FALSE(clock.held());
    EXPECT_EQ(clock.now(), 5 * ms) << "it goes on from the same moment";
    // The 30 ms held are not counted: the show's next 10 ms come 10 ms after the release.
    const auto released = std::chrono::steady_clock::now();
    EXPECT_NEAR(milliseconds_between(released, clock.steady_time_of(15 * ms)), 10.0, 5.0);
    EXPECT_TRUE(clock.wait_until(15 * ms));
    EXPECT_GE(milliseconds_between(released, std::chrono::steady_clock::now()), 9.0);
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
