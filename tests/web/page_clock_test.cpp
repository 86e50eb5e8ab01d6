// The show's timeline on the page: retrace n is due n x 359,200 / 25,175,000 s
// after the start plus the time the show stood still; a pause holds it, a
// step moves it on by one retrace, a long stall is forgiven rather than raced.
#include <gtest/gtest.h>

#include "pc/timeline.h"
#include "web/page_clock.h"
#include "support/vga_timing.h"

namespace {

using testing_support::retrace_ms;

using web::PageClock;
using web::PauseReason;

// Derived from the VGA's dot clock, not from the code under test.
constexpr double start = 5000.0;

pc::Time retrace(std::uint64_t n) { return pc::timeline::retrace_start(n); }

TEST(PageClock, RetracesAreDueOnTheVgaTimelineFromTheStart) {
    const PageClock clock(start);
    for (const std::uint64_t n : {0u, 1u, 70u, 700u, 5000u}) {
        EXPECT_NEAR(clock.due_ms(retrace(n)), start + static_cast<double>(n) * retrace_ms, 1e-6) << n;
        EXPECT_FALSE(clock.reached(retrace(n + 1), start + static_cast<double>(n) * retrace_ms + retrace_ms / 2)) << n;
        EXPECT_TRUE(clock.reached(retrace(n), start + static_cast<double>(n) * retrace_ms + 1e-6)) << n;
    }
}

TEST(PageClock, AWaitUntilARetracesDueTimeReachesIt) {
    // Page times are fractions of a millisecond; rounding must not leave a
    // waiter one step short of its retrace for ever.
    PageClock clock(start + 0.123456789);
    clock.pause(PauseReason::person, start + 333.3333);
    clock.resume(PauseReason::person, start + 777.7777777);
    for (std::uint64_t n = 0; n < 3000; ++n) {
        const pc::Time t = retrace(n);
        EXPECT_TRUE(clock.reached(t, clock.due_ms(t))) << n;
    }
}

TEST(PageClock, APauseHoldsTheShowAndItGoesOnFromTheSameMoment) {
    PageClock clock(start);
    clock.pause(PauseReason::person, start + 1000);
    EXPECT_TRUE(clock.paused());
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 1000), 1000);
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 60'000), 1000);
    EXPECT_FALSE(clock.reached(retrace(100), start + 60'000));  // retrace 100 is at 1426.8 ms
    clock.resume(PauseReason::person, start + 3000);
    EXPECT_FALSE(clock.paused());
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 3500), 1500);
    EXPECT_NEAR(clock.due_ms(retrace(100)), start + 2000 + 100 * retrace_ms, 1e-6);
}

TEST(PageClock, TheShowStandsStillWhileAnyReasonHoldsIt) {
    PageClock clock(start);
    clock.pause(PauseReason::person, start + 1000);
    clock.pause(PauseReason::background, start + 1500);
    clock.resume(PauseReason::person, start + 2000);
    EXPECT_TRUE(clock.paused());
    EXPECT_TRUE(clock.paused_by(PauseReason::background));
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 2400), 1000);
    clock.resume(PauseReason::background, start + 2500);
    EXPECT_FALSE(clock.paused());
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 3000), 1500);
}

TEST(PageClock, AResumeWithoutAPauseOrAPauseTwiceChangesNothing) {
    PageClock clock(start);
    clock.resume(PauseReason::background, start + 700);
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 800), 800);
    clock.pause(PauseReason::background, start + 1000);
    clock.pause(PauseReason::background, start + 1200);  // a second hidden event is the same pause
    clock.resume(PauseReason::background, start + 2000);
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 2000), 1000);
}

TEST(PageClock, AStepWhilePausedLetsExactlyOneMoreRetraceThrough) {
    PageClock clock(start);
    const double paused_at = start + 10.5 * retrace_ms;  // between retraces 10 and 11
    clock.pause(PauseReason::person, paused_at);
    EXPECT_TRUE(clock.reached(retrace(10), paused_at + 1000));
    EXPECT_FALSE(clock.reached(retrace(11), paused_at + 1000));
    clock.step();
    EXPECT_TRUE(clock.reached(retrace(11), paused_at + 2000));
    EXPECT_FALSE(clock.reached(retrace(12), paused_at + 2000));
    clock.step();
    EXPECT_TRUE(clock.reached(retrace(12), paused_at + 3000));
    EXPECT_FALSE(clock.reached(retrace(13), paused_at + 3000));
    // Once resumed, the show goes on from where the steps left it.
    clock.resume(PauseReason::person, paused_at + 4000);
    EXPECT_NEAR(clock.show_ms(paused_at + 4000), 12.5 * retrace_ms, 1e-6);
}

TEST(PageClock, APausedShowCanStandAtAnyRetraceBeforeOrAfterAndGoesOnFromThere) {
    PageClock clock(start + 0.377);
    const double paused_at = start + 0.377 + 300.25 * retrace_ms;
    clock.pause(PauseReason::person, paused_at);
    EXPECT_EQ(clock.reached_retrace(paused_at), 300u);
    for (const std::uint64_t n : {299u, 1u, 0u, 7u, 1000u, 70'086u, 2u, 1'000'000u}) {
        clock.stand_at(n);
        EXPECT_EQ(clock.reached_retrace(paused_at + 5000), n) << n;
        EXPECT_TRUE(clock.reached(retrace(n), paused_at + 5000)) << n;
        EXPECT_FALSE(clock.reached(retrace(n + 1), paused_at + 5000)) << n;
    }
    clock.stand_at(140);
    clock.resume(PauseReason::person, paused_at + 9000);
    EXPECT_NEAR(clock.show_ms(paused_at + 9000), 140 * retrace_ms, 1e-2);
    EXPECT_NEAR(clock.due_ms(retrace(141)), paused_at + 9000 + retrace_ms, 1e-2);
    EXPECT_EQ(clock.reached_retrace(paused_at + 9000 + 10 * retrace_ms + 1), 150u);
}

TEST(PageClock, StandingAtARetraceWhileRunningChangesNothing) {
    PageClock clock(start);
    clock.stand_at(5);
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 1000), 1000);
    EXPECT_EQ(clock.reached_retrace(start + 1000), 70u);  // 1000 ms is 70.09 retraces
    EXPECT_EQ(clock.reached_retrace(start - 50), 0u);
}

TEST(PageClock, AStepWhileRunningChangesNothing) {
    PageClock clock(start);
    clock.step();
    EXPECT_DOUBLE_EQ(clock.show_ms(start + 100), 100);
}

TEST(PageClock, AShortDelayIsCaughtUpAndALongStallIsForgiven) {
    PageClock clock(start);
    const pc::Time t = retrace(70);
    const double due = start + 70 * retrace_ms;
    EXPECT_FALSE(clock.forgive_stall(t, due + 100));
    EXPECT_NEAR(clock.due_ms(t), due, 1e-6);  // the show catches up with its timeline
    EXPECT_TRUE(clock.forgive_stall(t, due + 3000));
    EXPECT_NEAR(clock.due_ms(t), due + 3000, 1e-6);  // it goes on from here
    EXPECT_NEAR(clock.due_ms(retrace(71)), due + 3000 + retrace_ms, 1e-6);
}

TEST(PageClock, APausedShowIsNeverLate) {
    PageClock clock(start);
    clock.pause(PauseReason::background, start + 10);
    EXPECT_FALSE(clock.forgive_stall(retrace(1), start + 100'000));
}

}  // namespace
