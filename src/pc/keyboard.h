#pragma once
// The BIOS keyboard buffer. Keystrokes come from a front end as they happen,
// or from a schedule on the machine's clock; nothing in a program removes them.
#include <cstdint>
#include <deque>
#include <limits>
#include <map>

#include "pc/timeline.h"

namespace pc {

struct Keystroke {
    std::uint8_t scan_code = 0;
    std::uint8_t ascii = 0;

    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

class Keyboard {
public:
    // The BIOS buffer holds 15 keystrokes; further ones are dropped (and beep).
    static constexpr std::size_t capacity = 15;

    void press(Keystroke key);
    // Keystrokes scheduled for the same time arrive in the order given.
    void schedule(Time at, Keystroke key);
    // Moves every scheduled keystroke that is due by `now` into the buffer.
    void deliver_due(Time now);
    bool waiting() const { return !buffer_.empty(); }
    // When the next scheduled keystroke is due; the far future when none is.
    Time next_due() const { return scheduled_.empty() ? std::numeric_limits<Time>::max() : scheduled_.begin()->first; }
    std::size_t size() const { return buffer_.size(); }

private:
    std::deque<Keystroke> buffer_;
    // Ordered by time; a multimap puts an equal time after those already
    // there, so each schedule costs a logarithm, however many there are.
    std::multimap<Time, Keystroke> scheduled_;
};

}  // namespace pc
