// The steps a paused show takes back and forth, and what a step asks of the machine.
#include <gtest/gtest.h>

#include <cmath>

#include "pc/machine.h"
#include "pc/paused_seek.h"

namespace {

using pc::SeekStep;

// The retrace showing `seconds` after retrace `retrace` starts, from the
// VGA's own numbers: 800 dots by 449 lines at 25.175 MHz.
std::uint64_t retrace_showing(std::uint64_t retrace, double seconds) {
    const double frame_seconds = 800.0 * 449.0 / 25'175'000.0;
    const double at = static_cast<double>(retrace) * frame_seconds + seconds;
    return at <= 0 ? 0 : static_cast<std::uint64_t>(std::floor(at / frame_seconds));
}

TEST(PausedSeek, EachStepGoesToItsRetrace) {
    const struct {
        std::uint64_t shown;
        SeekStep step;
        std::uint64_t expected;
    } cases[] = {
        {10, SeekStep::retrace_back, 9},
        {0, SeekStep::retrace_back, 0},
        {10, SeekStep::retrace_on, 11},
        {2, SeekStep::second_on, retrace_showing(2, 1)},
        {72, SeekStep::second_back, retrace_showing(72, -1)},
        {100'000, SeekStep::second_back, retrace_showing(100'000, -1)},
        {100'000, SeekStep::second_on, retrace_showing(100'000, 1)},
        {40, SeekStep::second_back, 0},
        {1234, SeekStep::to_start, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::seek_target(c.shown, c.step), c.expected) << c.shown << " step " << static_cast<int>(c.step);
}

TEST(PausedSeek, OnRunsTheHeldClockOnAndBackAsksTheRunToGoBack) {
    pc::MachineConfig config;
    config.real_time = true;
    pc::Machine machine(config);
    EXPECT_FALSE(pc::seek_while_paused(machine, 5)) << "only a paused show seeks";
    machine.real_clock()->hold();
    ASSERT_TRUE(pc::seek_while_paused(machine, 5));
    // Held, the clock lets the show run on at once to the retrace sought.
    machine.run_until(pc::timeline::retrace_start(5));
    EXPECT_EQ(machine.retraces_shown(), 5u);
    EXPECT_NO_THROW(machine.check_stop());
    EXPECT_FALSE(pc::seek_while_paused(machine, 5)) << "already there";
    ASSERT_TRUE(pc::seek_while_paused(machine, 2));
    try {
        machine.check_stop();
        ADD_FAILURE() << "no request to go back";
    } catch (const pc::ProgramRewound& rewound) {
        EXPECT_EQ(rewound.retrace, 2u);
    }
}

}  // namespace
