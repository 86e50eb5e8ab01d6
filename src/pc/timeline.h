#pragma once
// The two timelines of the PC, on one exact integer time base.
//
// A VGA in its 70 Hz modes scans 800 dots by 449 lines at a 25.175 MHz dot
// clock; the PIT drives the BIOS tick at 1,193,182 / 65,536 Hz. Measuring time
// in units of 1 / (1,193,182 x 25,175,000) s makes every retrace edge and every
// tick land on a whole number, so neither timeline drifts against the other.
#include <cstdint>

namespace pc {

using Time = std::int64_t;

namespace timeline {

inline constexpr std::int64_t pit_hz = 1'193'182;
inline constexpr std::int64_t dot_hz = 25'175'000;
inline constexpr Time units_per_second = pit_hz * dot_hz;

inline constexpr std::int64_t dots_per_line = 800;
inline constexpr std::int64_t lines_per_frame = 449;
inline constexpr std::int64_t retrace_lines = 2;

inline constexpr Time line_period = dots_per_line * pit_hz;
inline constexpr Time frame_period = line_period * lines_per_frame;
inline constexpr Time retrace_length = line_period * retrace_lines;
inline constexpr Time tick_period = 65'536 * dot_hz;

// The furthest the machine's time goes: 3.5 days. The time base's 64 bits
// hold 2^63 units, 3.55 days; below that, what is reckoned from a moment (its
// next retrace or tick, a key's release, the frames after an end) stays well
// inside them.
inline constexpr std::int64_t longest_run_seconds = 84 * 60 * 60;
inline constexpr Time last_moment = longest_run_seconds * units_per_second;
static_assert(last_moment < INT64_MAX - 3600 * units_per_second, "an hour beyond the last moment still fits");

// Retrace n (n >= 0) starts at n x frame_period and lasts two lines.
constexpr Time retrace_start(std::uint64_t n) { return static_cast<Time>(n) * frame_period; }
// The start of the first retrace after t.
constexpr Time next_retrace_start(Time t) { return (t / frame_period + 1) * frame_period; }

constexpr bool in_retrace(Time t) { return t % frame_period < retrace_length; }

// The first moment after t at which bit 3 of input status 1 flips.
constexpr Time next_retrace_edge(Time t) {
    const Time frame = t / frame_period;
    const Time into = t % frame_period;
    return into < retrace_length ? frame * frame_period + retrace_length : (frame + 1) * frame_period;
}

constexpr std::int64_t ticks_elapsed(Time t) { return t / tick_period; }

constexpr Time next_tick(Time t) { return (t / tick_period + 1) * tick_period; }

constexpr double to_seconds(Time t) { return static_cast<double>(t) / static_cast<double>(units_per_second); }

constexpr double to_milliseconds(Time t) { return to_seconds(t) * 1000.0; }

constexpr Time from_seconds(double seconds) { return static_cast<Time>(seconds * static_cast<double>(units_per_second)); }

}  // namespace timeline
}  // namespace pc
