// A scan-out said to be the same as the one before lets a display skip
// looking for a change, so the word must never be given for a picture the
// program changed: not after drawing between waits, nor after a colour set
// through the ports, nor after a last drawing that no platform call
// followed; and it is given for the retraces that pass while the program
// waits, which are most of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "pc/display.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "pc/platform.h"
#include "support/guest_clock.h"
#include "support/guest_run.h"

namespace {

using namespace guest_clock;

struct Shown {
    std::uint64_t retrace;
    bool said_same;
    std::uint8_t mode;
    std::vector<std::uint8_t> memory;
    pc::Palette palette;
};

class SameKeepingDisplay final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override {
        shown.push_back({frame.retrace, frame.same_as_previous, frame.mode, {frame.memory.begin(), frame.memory.end()},
                         *frame.palette});
    }
    std::vector<Shown> shown;
};

void wait_ticks(int n) {
    const std::uint16_t first = pc::bios_tick_count();
    while (static_cast<std::uint16_t>(pc::bios_tick_count() - first) < n) {
    }
}

void set_colour(std::uint8_t index, std::uint8_t red) {
    pc::out_port(pc::port_dac_write_index, index);
    pc::out_port(pc::port_dac_data, red);
    pc::out_port(pc::port_dac_data, 0);
    pc::out_port(pc::port_dac_data, 0);
}

struct Case {
    const char* name;
    bool real_time;
    std::function<void()> program;
    // After the program: the machine runs on to this retrace, as the end
    // screen does, with nothing of the program's own in between.
    std::uint64_t then_to_retrace = 0;
};

const Case cases[] = {
    {"draws between tick waits", false,
     [] {
         pc::bios_set_video_mode(pc::mode_320x200x256);
         for (int i = 1; i <= 4; ++i) {
             pc::video_memory()[i * 1000] = static_cast<std::uint8_t>(i);
             wait_ticks(1);
         }
     }},
    {"sets a colour through the ports between waits", false,
     [] {
         pc::bios_set_video_mode(pc::mode_320x200x256);
         for (std::uint8_t red = 10; red < 40; red += 10) {
             set_colour(0, red);
             wait_ticks(1);
         }
     }},
    {"draws last and ends with no platform call after", false,
     [] {
         pc::bios_set_video_mode(pc::mode_320x200x256);
         wait_ticks(1);
         pc::video_memory()[123] = 7;
     },
     40},
    {"draws, then computes past two retraces on the real clock", true,
     [] {
         pc::bios_set_video_mode(pc::mode_320x200x256);
         wait_ticks(1);
         pc::video_memory()[5] = 1;
         std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(2.5 * testing_support::retrace_ms * 1000)));
         pc::video_memory()[6] = 2;
         wait_ticks(1);
     }},
};

TEST(ScanOutSame, IsSaidOnlyOfAPictureThatDidNotChangeAndOfTheRetracesAWaitPasses) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestMachine guest(pc::MachineConfig{.real_time = c.real_time});
        SameKeepingDisplay display;
        guest.machine.attach(display);
        guest.run(c.program);
        if (c.then_to_retrace) guest.machine.run_until(pc::timeline::retrace_start(c.then_to_retrace));
        const std::vector<Shown>& shown = display.shown;
        ASSERT_GE(shown.size(), 3u);
        EXPECT_FALSE(shown.front().said_same) << "nothing came before the first";
        std::size_t said_same = 0;
        bool changes_seen = false;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const Shown& before = shown[i - 1];
            const Shown& now = shown[i];
            const bool same = now.mode == before.mode && now.memory == before.memory && now.palette == before.palette;
            changes_seen = changes_seen || !same;
            if (now.said_same) {
                ++said_same;
                EXPECT_TRUE(same) << "retrace " << now.retrace << " said the same, but it changed";
            }
        }
        EXPECT_TRUE(changes_seen) << "the program's changes were scanned out";
        // A tick's wait passes three or four retraces, the first of which may
        // show a change; the others cannot.
        EXPECT_GE(said_same, shown.size() / 2) << "the retraces a wait passes said the same";
    }
}

}  // namespace
