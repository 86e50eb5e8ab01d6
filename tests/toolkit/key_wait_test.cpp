// A program that spins on the keyboard status, as "press any key" loops do:
// time passes while it asks, to the moment a key comes, and not when a key
// is already there.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/display.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "pc/timeline.h"
#include "support/guest_clock.h"
#include "support/guest_run.h"
#include "support/key_at_retrace.h"
#include "support/vga_timing.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using namespace guest_clock;
using testing_support::KeyAtRetrace;

void spin_until_key() {
    while (!key_waiting()) {
    }
}

TEST(KeyWait, ASpinEndsExactlyWhenTheScheduledKeyComes) {
    for (const double seconds : {1.0, 0.25, 3.5}) {
        GuestMachine guest;
        const auto key_time = static_cast<Time>(seconds * static_cast<double>(units_per_second));
        guest.machine.keyboard().schedule(key_time, {pc::scan_space, ' '});
        const auto result = guest.run(spin_until_key);
        EXPECT_EQ(result.time_after, key_time) << seconds << " s";
    }
}

TEST(KeyWait, TheRetracesGoOnWhileAProgramWaitsForAKey) {
    GuestMachine guest;
    testing_support::RecordingDisplay display;
    guest.machine.attach(display);
    guest.machine.keyboard().schedule(units_per_second, {pc::scan_space, ' '});
    guest.run(spin_until_key);
    // Every retrace that started within the first second: 70.086 a second.
    EXPECT_EQ(guest.machine.retraces_shown(), static_cast<std::uint64_t>(units_per_second / frame));
    EXPECT_EQ(display.frames.size(), static_cast<std::size_t>(units_per_second / frame));
}

TEST(KeyWait, AKeyFromAFrontEndEndsTheSpinAtTheRetraceItCameWith) {
    GuestMachine guest;
    KeyAtRetrace typist(10);
    guest.machine.attach(typist);
    const auto result = guest.run(spin_until_key);
    EXPECT_EQ(result.time_after, 10 * frame);
}

TEST(KeyWait, AKeyAlreadyWaitingCostsNoTimeHoweverOftenItIsAskedFor) {
    GuestMachine guest;
    guest.machine.keyboard().press({pc::scan_space, ' '});
    const auto result = guest.run([] {
        for (int i = 0; i < 1000; ++i) ASSERT_TRUE(key_waiting());
    });
    EXPECT_EQ(result.time_after, 0);
}

}  // namespace
