// The real clock sleeps only for what can be seen: a retrace start, when a
// picture is taken and a key can come, or a scheduled key. Every other wait
// ends at once. What the program reads must not change for that: the same
// values at the same moments as on the virtual clock, and no picture or key
// before its moment in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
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
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// What the program read, and when on its own clock (and, not compared, on
// the steady clock).
struct Reading {
    Time at;
    char what;  // 'r' the retrace bit, 't' the tick count, 'k' a key waiting
    std::uint32_t value;
    Steady::time_point read_at = Steady::now();
    friend bool operator==(const Reading& a, const Reading& b) {
        return a.at == b.at && a.what == b.what && a.value == b.value;
    }
};

void PrintTo(const Reading& r, std::ostream* os) { *os << r.what << '=' << r.value << " at " << r.at; }

Time now() { return pc::current_machine().now(); }

bool in_retrace(std::vector<Reading>& seen) {
    const std::uint8_t status = pc::in_port(pc::port_input_status_1);
    seen.push_back({now(), 'r', status});
    return (status & pc::status_vertical_retrace) != 0;
}

std::uint16_t ticks(std::vector<Reading>& seen) {
    const std::uint16_t count = pc::bios_tick_count();
    seen.push_back({now(), 't', count});
    return count;
}

void to_retrace_end(std::vector<Reading>& seen) {
    while (in_retrace(seen)) {
    }
}

void to_retrace_start(std::vector<Reading>& seen) {
    while (!in_retrace(seen)) {
    }
}

void to_next_tick(std::vector<Reading>& seen) {
    const std::uint16_t first = ticks(seen);
    while (ticks(seen) == first) {
    }
}

// A live front end with no window: it sleeps where the machine asks it to,
// keeping each moment asked for and when each scan-out came.
class SleepingDisplay final : public pc::LiveDisplay {
public:
    struct Sleep {
        Steady::time_point until;
        std::uint64_t next_retrace;  // the retrace the machine shows next
    };
    struct Arrival {
        std::uint64_t retrace;
        Steady::time_point at;
    };

    void attached(pc::Machine& machine) override { machine_ = &machine; }
    void idle_until(Steady::time_point deadline) override {
        sleeps.push_back({deadline, machine_->retraces_shown() + 1});
        pc::sleep_until_or_signal(deadline);
    }
    void scan_out(const pc::ScanOut& frame) override { arrivals.push_back({frame.retrace, Steady::now()}); }

    std::vector<Sleep> sleeps;
    std::vector<Arrival> arrivals;

private:
    pc::Machine* machine_ = nullptr;
};

struct Program {
    const char* name;
    std::function<void(std::vector<Reading>&)> run;
    Time key_at = 0;  // a key scheduled then; none when 0
};

const Program programs[] = {
    {"waits for retrace ends and ticks between retrace starts",
     [](std::vector<Reading>& seen) {
         for (int i = 0; i < 2; ++i) {
             to_retrace_end(seen);
             to_next_tick(seen);
             to_retrace_start(seen);
         }
     }},
    {"computes past two retrace starts before it waits",
     [](std::vector<Reading>& seen) {
         // No platform call for longer than two frames.
         std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(2.5 * testing_support::retrace_ms * 1000)));
         to_retrace_end(seen);
         to_next_tick(seen);
         to_retrace_start(seen);
     }},
    {"waits for a key scheduled between retraces",
     [](std::vector<Reading>& seen) {
         for (;;) {
             const bool waiting = pc::dos_key_waiting();
             seen.push_back({now(), 'k', waiting ? 1u : 0u});
             if (waiting) break;
         }
         to_retrace_start(seen);
     },
     2 * frame + frame / 3},
};

std::vector<Reading> on_the_virtual_clock(const Program& program) {
    GuestMachine guest;
    testing_support::RecordingDisplay display;
    guest.machine.attach(display);
    if (program.key_at) guest.machine.keyboard().schedule(program.key_at, {0x1E, 'a'});
    std::vector<Reading> seen;
    guest.run([&] { program.run(seen); });
    return seen;
}

TEST(RealClockWakes, OnlyWhatCanBeSeenIsWaitedForAndTheProgramSeesWhatTheVirtualClockShows) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const std::vector<Reading> expected = on_the_virtual_clock(program);

        GuestMachine guest(pc::MachineConfig{.real_time = true});
        SleepingDisplay display;
        guest.machine.attach(display);
        guest.machine.set_live_display(&display);
        if (program.key_at) guest.machine.keyboard().schedule(program.key_at, {0x1E, 'a'});
        std::vector<Reading> seen;
        guest.run([&] { program.run(seen); });
        const pc::RealClock& clock = *guest.machine.real_clock();

        EXPECT_EQ(seen, expected) << "the same values at the same moments on either clock";
        for (const SleepingDisplay::Sleep& sleep : display.sleeps) {
            const bool retrace_start = sleep.until == clock.steady_time_of(pc::timeline::retrace_start(sleep.next_retrace));
            const bool key = program.key_at && sleep.until == clock.steady_time_of(program.key_at);
            EXPECT_TRUE(retrace_start || key) << "a sleep for something nobody can see, before retrace "
                                              << sleep.next_retrace;
        }
        // Every retrace up to the last moment reached, in order, none before its moment.
        const auto last = static_cast<std::uint64_t>(guest.machine.now() / frame);
        ASSERT_EQ(display.arrivals.size(), last);
        for (std::size_t i = 0; i < display.arrivals.size(); ++i) {
            EXPECT_EQ(display.arrivals[i].retrace, i + 1);
            EXPECT_GE(display.arrivals[i].at, clock.steady_time_of(pc::timeline::retrace_start(i + 1)))
                << "retrace " << i + 1 << " shown early";
        }
        for (const Reading& r : seen) {
            if (r.what == 'k' && r.value == 1) {
                EXPECT_GE(r.read_at, clock.steady_time_of(program.key_at)) << "the key seen before it came";
            }
        }
    }
}

}  // namespace
