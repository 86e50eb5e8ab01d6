#pragma once
// A program of one's own that runs for ten minutes of the show's time: a
// band of colour creeps across the screen, a step each retrace, and the
// space bar changes its colour. What seeking costs in a long run is
// measured on it.
namespace bench {

inline constexpr int ten_minute_retraces = 42'052;  // 600 s at 70.086 Hz

int ten_minute_program();

}  // namespace bench
