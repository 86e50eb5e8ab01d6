// How recorded pictures are timed in centiseconds.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "host/capture/gif_pacing.h"
#include "support/vga_timing.h"

namespace {

using testing_support::retrace_ms;

using pc::timeline::frame_period;
using pc::timeline::retrace_start;

// One retrace lasts 800 x 449 / 25.175 MHz = 14.2677 ms.

struct PacingCase {
    const char* name;
    std::vector<std::uint64_t> arrivals;  // retraces at which a new picture shows
    std::uint64_t end;                    // the retrace at which the recording ends
    std::vector<int> delays;              // of the pictures written, in order
};

std::vector<int> run(const PacingCase& c) {
    host::GifPacing pacing;
    std::vector<int> delays;
    for (std::uint64_t r : c.arrivals)
        if (const std::optional<int> d = pacing.arrive(retrace_start(r))) delays.push_back(*d);
    delays.push_back(pacing.end(retrace_start(c.end)));
    return delays;
}

TEST(GifPacing, DelaysFollowTheRetraceTimelineWithoutDrift) {
    // Offsets from the first picture, rounded to whole centiseconds:
    // 1 retrace 1.43 -> 1, 2 -> 2.85 -> 3, 3 -> 4.28 -> 4, 4 -> 5.71 -> 6, 7 -> 9.99 -> 10,
    // 70 -> 99.87 -> 100, 71 -> 101.30 -> 101.
    const std::vector<PacingCase> cases = {
        {"a single picture lasts to the end", {1}, 71, {100}},
        {"every retrace: pictures held under 2 cs give way to the next", {1, 2, 3, 4, 5}, 8, {3, 3, 4}},
        {"every other retrace is never dropped", {1, 3, 5, 7}, 9, {3, 3, 3, 2}},
        {"rounding is carried: 7 retraces of 1.4268 cs make 10, not 7 x 1", {1, 8}, 71, {10, 90}},
        {"the last picture gets at least 2 cs", {1, 5, 6}, 6, {6, 2}},
    };
    for (const PacingCase& c : cases) EXPECT_EQ(run(c), c.delays) << c.name;
}

TEST(GifPacing, TotalStaysWithinHalfACentisecondOfTheShow) {
    host::GifPacing pacing;
    std::int64_t total = 0;
    std::uint64_t r = 3;
    pacing.arrive(retrace_start(r));
    // An uneven pattern of changes over about a minute.
    for (int i = 0; i < 3000; ++i) {
        r += 1 + static_cast<std::uint64_t>((i * 7) % 5);
        if (const auto d = pacing.arrive(retrace_start(r))) {
            EXPECT_GE(*d, host::gif_min_delay_cs);
            total += *d;
        }
    }
    const std::uint64_t end = r + 100;
    total += pacing.end(retrace_start(end));
    const double show_ms = static_cast<double>(end - 3) * retrace_ms;
    EXPECT_LE(std::abs(static_cast<double>(total) * 10.0 - show_ms), 5.0) << total << " cs for " << show_ms << " ms";
}

TEST(GifPacing, CentisecondsRoundToNearest) {
    using pc::timeline::units_per_second;
    EXPECT_EQ(host::centiseconds_between(0, units_per_second / 200 - 1), 0);  // 4.999.. ms
    EXPECT_EQ(host::centiseconds_between(0, units_per_second / 200), 1);      // 5 ms
    EXPECT_EQ(host::centiseconds_between(frame_period, frame_period + units_per_second), 100);
    EXPECT_EQ(host::centiseconds_between(0, 3600 * units_per_second), 360'000) << "an hour does not overflow";
}

}  // namespace
