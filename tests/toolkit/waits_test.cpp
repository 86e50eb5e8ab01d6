// The virtual clock's answer to the program's two kinds of waits, checked
// against the timelines computed directly: retrace n starts at n * 359,200 /
// 25,175,000 s, tick k at k * 65,536 / 1,193,182 s.
#include <gtest/gtest.h>

#include "pc/timeline.h"
#include "support/guest_clock.h"
#include "support/guest_run.h"
#include "support/vga_timing.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

// The frame and tick periods in the timeline's units, derived from the
// hardware clocks rather than taken from the code under test.
using namespace guest_clock;

Time after_retrace_wait(Time t) { return (t / frame + 1) * frame; }
Time after_tick_wait(Time t, int n) { return (t / tick + n) * tick; }

TEST(Timeline, PeriodsMatchTheHardwareClocks) {
    EXPECT_EQ(pc::timeline::units_per_second, units_per_second);
    EXPECT_NEAR(1.0 / pc::timeline::to_seconds(pc::timeline::frame_period), 70.086, 0.0005);
    EXPECT_NEAR(1.0 / pc::timeline::to_seconds(pc::timeline::tick_period), 18.2065, 0.0001);
    EXPECT_NEAR(pc::timeline::to_seconds(pc::timeline::retrace_length), 2.0 / (25'175'000.0 / 800), 1e-12);
}

TEST(Waits, RetraceWaitsEndAtSuccessiveRetraceStarts) {
    GuestMachine guest;
    const auto result = guest.run([] {
        for (int i = 0; i < 70; ++i) wait_retrace();
    });
    EXPECT_EQ(result.time_after, 70 * frame);
    EXPECT_EQ(guest.machine.retraces_shown(), 70u);
}

TEST(Waits, TickWaitsCountWholeTicks) {
    struct Case {
        int ticks;
        Time expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, tick}, Case{18, 18 * tick}, Case{20, 20 * tick}}) {
        GuestMachine guest;
        const auto result = guest.run([&] { wait_ticks(static_cast<std::uint16_t>(c.ticks)); });
        EXPECT_EQ(result.time_after, c.expected) << "wait_ticks(" << c.ticks << ")";
    }
}

TEST(Waits, BackToBackOneTickWaitsEachTakeOneTick) {
    GuestMachine guest;
    const auto result = guest.run([] {
        for (int i = 0; i < 5; ++i) wait_ticks(1);
    });
    EXPECT_EQ(result.time_after, 5 * tick);
}

TEST(Waits, TickWaitSurvivesTheSixteenBitWrap) {
    for (std::uint16_t start : {std::uint16_t{65530}, std::uint16_t{65535}, std::uint16_t{32760}}) {
        pc::MachineConfig config;
        config.tick_start = start;
        GuestMachine guest(config);
        const auto result = guest.run([] { wait_ticks(10); });
        EXPECT_EQ(result.time_after, 10 * tick) << "tick count starting at " << start;
    }
}

TEST(Waits, MixedSequenceFollowsBothTimelines) {
    // The shape of an effect frame: wait for the retrace, present, wait a tick.
    GuestMachine guest;
    Time expected = 0;
    std::vector<Time> seen;
    guest.run([&] {
        for (int i = 0; i < 40; ++i) {
            wait_retrace();
            seen.push_back(pc::current_machine().now());
            wait_ticks(1);
            seen.push_back(pc::current_machine().now());
        }
        wait_ticks(3);
        seen.push_back(pc::current_machine().now());
    });
    std::vector<Time> model;
    for (int i = 0; i < 40; ++i) {
        expected = after_retrace_wait(expected);
        model.push_back(expected);
        expected = after_tick_wait(expected, 1);
        model.push_back(expected);
    }
    model.push_back(after_tick_wait(expected, 3));
    EXPECT_EQ(seen, model);
}

TEST(Waits, ScanOutsArriveAtEveryRetraceCrossedByAWait) {
    GuestMachine guest;
    testing_support::RecordingDisplay display;
    guest.machine.attach(display);
    guest.run([] { wait_ticks(20); });
    // 20 ticks = 1.0985 s, which holds retrace starts 1 to 76 (the 77th is at 1.0986 s).
    const std::uint64_t expected = static_cast<std::uint64_t>((20 * tick) / frame);
    ASSERT_EQ(display.frames.size(), expected);
    EXPECT_EQ(expected, 76u);
    EXPECT_EQ(display.frames.front().retrace, 1u);
    EXPECT_EQ(display.frames.back().retrace, expected);
}

TEST(Waits, ScanOutShowsMemoryAsItWasWhenTheRetraceBegan) {
    GuestMachine guest;
    testing_support::RecordingDisplay display;
    guest.machine.attach(display);
    guest.run([] {
        set_video_mode(0x13);
        screen[0] = 7;
        wait_retrace();   // retrace 1 shows 7
        screen[0] = 9;    // drawn during the retrace: seen at the next one
        wait_retrace();
    });
    ASSERT_EQ(display.frames.size(), 2u);
    EXPECT_EQ(display.frames[0].mode, 0x13);
    EXPECT_EQ(display.frames[0].memory[0], 7);
    EXPECT_EQ(display.frames[1].memory[0], 9);
    EXPECT_EQ(display.frames[0].memory.size(), 64000u);
}

}  // namespace
