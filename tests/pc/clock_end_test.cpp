// The far end of the machine's time. Its 64-bit time base holds about 3.55
// days; a program left running that long (a window nobody closed) must stop
// with one line before any moment wraps round, never go on with time run
// backwards. The clocks are placed near the end by a jump or by hand, so
// nothing here waits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/platform.h"
#include "pc/timeline.h"

namespace {

using pc::Time;
namespace timeline = pc::timeline;

constexpr Time second = timeline::units_per_second;
constexpr std::uint8_t vertical_retrace_bit = 0x08;

TEST(ClockEnd, TheLastMomentIsThreeAndAHalfDaysAndWhatFollowsItStillFits) {
    EXPECT_GE(timeline::last_moment, Time{302'400} * second) << "a run may last 3.5 days";
    // The moments reckoned from the last one come after it: none wraps round.
    EXPECT_GT(timeline::next_retrace_edge(timeline::last_moment), timeline::last_moment);
    EXPECT_GT(timeline::next_tick(timeline::last_moment), timeline::last_moment);
    const std::uint64_t last_retrace = static_cast<std::uint64_t>(timeline::last_moment / timeline::frame_period);
    EXPECT_GT(timeline::retrace_start(last_retrace + 70), timeline::last_moment) << "a second of retraces beyond it";
}

TEST(ClockEnd, TheVirtualClockGoesToTheLastMomentAndRefusesToGoBeyondIt) {
    pc::VirtualClock clock;
    EXPECT_TRUE(clock.wait_until(timeline::last_moment));
    EXPECT_EQ(clock.now(), timeline::last_moment);
    EXPECT_THROW(clock.wait_until(timeline::last_moment + 1), pc::ClockAtItsEnd);
    EXPECT_EQ(clock.now(), timeline::last_moment) << "the refused wait moved nothing";
    EXPECT_TRUE(clock.wait_until(timeline::last_moment - second)) << "a moment already passed is still fine";
}

TEST(ClockEnd, TheRealClockRefusesAWaitBeyondTheLastMomentWithoutSleepingForIt) {
    std::vector<pc::RealClock::SteadyTime> sleeps;
    pc::RealClock clock{[&](pc::RealClock::SteadyTime until) { sleeps.push_back(until); }};
    // Held and moved on by hand, as a seek does: no real waiting.
    clock.hold();
    clock.advance_held_to(timeline::last_moment);
    EXPECT_TRUE(clock.wait_until(timeline::last_moment));
    EXPECT_THROW(clock.wait_until(timeline::last_moment + 1), pc::ClockAtItsEnd) << "held";
    clock.release();
    EXPECT_EQ(clock.now(), timeline::last_moment);
    EXPECT_THROW(clock.wait_until(timeline::next_retrace_edge(timeline::last_moment)), pc::ClockAtItsEnd)
        << "running";
    EXPECT_TRUE(sleeps.empty()) << "a wait that cannot end is not slept for";
}

TEST(ClockEnd, TheLineSaysHowLongARunMayBe) {
    const std::string line = pc::ClockAtItsEnd().what();
    EXPECT_NE(line.find("3.5 days"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
}

// Keeps each retrace's number and moment.
struct Retraces final : pc::Display {
    void scan_out(const pc::ScanOut& frame) override {
        numbers.push_back(frame.retrace);
        times.push_back(frame.time);
    }
    std::vector<std::uint64_t> numbers;
    std::vector<Time> times;
};

TEST(ClockEnd, AProgramWaitingOnRetracesStopsAtTheLastMomentHavingSeenEveryRetraceInOrder) {
    pc::Machine machine{pc::MachineConfig{}};
    // Shown nothing, the machine jumps there in one wait.
    const Time start = timeline::last_moment - second;
    machine.run_until(start);
    Retraces shown;
    machine.attach(shown);
    pc::Boot boot(machine);
    // Every retrace that starts in the last second, and no other.
    const auto first = static_cast<std::uint64_t>(start / timeline::frame_period) + 1;
    const auto last = static_cast<std::uint64_t>(timeline::last_moment / timeline::frame_period);
    std::uint64_t edges = 0;
    const auto wait_for_retraces = [&] {
        // A second more than there is, should the machine not stop.
        while (edges <= last - first + 70) {
            while ((pc::in_port(0x3DA) & vertical_retrace_bit) != 0) {
            }
            while ((pc::in_port(0x3DA) & vertical_retrace_bit) == 0) {
            }
            ++edges;
        }
    };
    EXPECT_THROW(wait_for_retraces(), pc::ClockAtItsEnd);
    EXPECT_LE(machine.now(), timeline::last_moment);
    EXPECT_GT(machine.now(), timeline::last_moment - timeline::frame_period) << "it ran up to the end";

    ASSERT_EQ(shown.numbers.size(), last - first + 1);
    EXPECT_EQ(edges, last - first + 1);
    for (std::size_t i = 0; i < shown.numbers.size(); ++i) {
        EXPECT_EQ(shown.numbers[i], first + i);
        EXPECT_EQ(shown.times[i], timeline::retrace_start(first + i)) << "never wrapped round";
        EXPECT_GT(shown.times[i], start);
    }
}

}  // namespace
