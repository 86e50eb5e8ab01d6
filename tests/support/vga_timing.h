#pragma once
// The VGA's and the BIOS timer's periods as the tests work them out on their
// own (800 dots by 449 lines at 25.175 MHz; 65,536 counts at 1,193,182 Hz),
// independently of the machine's time base.
#include <cmath>
#include <cstdint>

namespace testing_support {

inline constexpr double retrace_ms = 800.0 * 449.0 / 25'175.0;
inline constexpr double tick_ms = 65'536.0 * 1000.0 / 1'193'182.0;

// The same periods in whole units of 1 / (1,193,182 x 25,175,000) s, the
// finest time both clocks divide evenly.
inline constexpr std::int64_t units_per_second = std::int64_t{1'193'182} * 25'175'000;
inline constexpr std::int64_t retrace_units = std::int64_t{800} * 449 * 1'193'182;
inline constexpr std::int64_t tick_units = std::int64_t{65'536} * 25'175'000;

// The first retrace that begins after tick n: the first scan-out to show what was drawn at it.
inline double retrace_after_tick_ms(int n) { return (std::floor(n * tick_ms / retrace_ms) + 1) * retrace_ms; }

}  // namespace testing_support
