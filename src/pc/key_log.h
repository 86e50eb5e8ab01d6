#pragma once
// The keys a run's PC received, each with the retrace it arrived at, and
// their text form: enough to give a fresh machine the very same keys at the
// very same moments, so that the run can be had again, picture for picture.
//
// The text is a version line, then one key a line:
//
//   drowsmere-keys 1
//   # retrace  down|up  scan  ascii
//   350 down 39 20
//   357 up 39 00
//
// the retrace in decimal, the scan code (a make code, 00h-7Fh) and the ASCII
// in two hexadecimal digits. A '#' starts a comment to the end of its line;
// blank lines are skipped. Retraces never go back.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pc/timeline.h"

namespace pc {

struct KeyEvent {
    std::uint64_t retrace = 0;
    bool down = true;  // a make code; false: the key's break code
    std::uint8_t scan_code = 0;
    std::uint8_t ascii = 0;  // what a press typed; 0 for a release

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct KeyLog {
    std::vector<KeyEvent> events;  // in the order they happened

    friend bool operator==(const KeyLog&, const KeyLog&) = default;
};

inline constexpr std::string_view key_log_version_line = "drowsmere-keys 1";

// The latest retrace whose start the time base can hold.
inline constexpr std::uint64_t last_loggable_retrace =
    static_cast<std::uint64_t>(std::numeric_limits<Time>::max() / timeline::frame_period);

// The retrace a key reaching the keyboard at `t` arrives at: the first whose
// start is at or after `t`. Keys arrive only at retrace starts, so that a
// retrace number says exactly when one came.
constexpr std::uint64_t arrival_retrace(Time t) {
    return t <= 0 ? 0 : static_cast<std::uint64_t>((t + timeline::frame_period - 1) / timeline::frame_period);
}

std::string format_key_log(const KeyLog& log);

struct KeyLogReading {
    KeyLog log;
    std::string error;  // empty when the text was good; else "line N: why"
};
KeyLogReading parse_key_log(std::string_view text);

}  // namespace pc
