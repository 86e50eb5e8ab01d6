#pragma once
// The keyboard: the BIOS keyboard buffer that INT 16h reads, and the make and
// break codes the keyboard controller shows at port 60h, with which keys they
// leave held. Keys come from a front end as they happen, or from a schedule
// on the machine's clock; every one that happens is kept in the key log.
#include <bitset>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>

#include "pc/clock.h"
#include "pc/key_log.h"
#include "pc/timeline.h"

namespace pc {

struct Keystroke {
    std::uint8_t scan_code = 0;
    std::uint8_t ascii = 0;

    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// A break code is the make code with bit 7 set.
inline constexpr std::uint8_t break_bit = 0x80;

class Keyboard {
public:
    // The BIOS ring has 16 slots and keeps one empty to tell full from empty,
    // so it holds 15 keystrokes. A key pressed while it is full is dropped
    // (the BIOS beeps; this PC has no speaker): the 15 already there stay, in
    // their order, and the key still counts as held.
    static constexpr std::size_t capacity = 15;

    // On a machine, what a front end hands over arrives at the start of the
    // next retrace (at once when it is handed over at a retrace's start), so
    // that the retrace in the key log says exactly when it came and a replay
    // gives the program the same key at the same moment. With no clock (a
    // keyboard on its own) keys arrive at once.
    void use_clock(const Clock& clock) { clock_ = &clock; }

    // A make code: the key is held, and its keystroke joins the buffer. A
    // key held down and repeating presses again without a release between.
    void press(Keystroke key);
    // The break code of the key with this scan code, if it is held; the
    // buffer is untouched.
    void release(std::uint8_t scan_code);
    // A press now whose release follows at `release_at`, for a front end that
    // never hears releases. Another tap of the same key before then moves
    // that release on, so a key that repeats stays held.
    void tap(Keystroke key, Time release_at);

    // Scheduled presses and releases at the same time happen in the order given.
    void schedule(Time at, Keystroke key);
    void schedule_release(Time at, std::uint8_t scan_code);
    // Schedules every key of a log at the start of its retrace.
    void replay(const KeyLog& log);
    // Does every scheduled press and release that is due by `now`.
    void deliver_due(Time now);
    // When the next scheduled press or release is due; the far future when none is.
    Time next_due() const { return scheduled_.empty() ? std::numeric_limits<Time>::max() : scheduled_.begin()->first; }

    bool waiting() const { return !buffer_.empty(); }
    std::size_t size() const { return buffer_.size(); }
    // The oldest keystroke, left in the buffer (INT 16h AH = 01h); none when empty.
    std::optional<Keystroke> peek() const;
    // The oldest keystroke, taken out (INT 16h AH = 00h, once one is there).
    std::optional<Keystroke> take();

    // Whether the key with this scan code (set 1, 00h-7Fh) is down: a make
    // code came and no break code since.
    bool held(std::uint8_t scan_code) const { return scan_code < break_bit && held_[scan_code]; }
    // The last make or break code, as port 60h reads; 0 before any key.
    std::uint8_t last_code() const { return last_code_; }

    // Every press and release that happened so far, with its retrace.
    const KeyLog& log() const { return log_; }
    // What is scheduled and has not happened yet, in the log's form: with
    // log(), the run's whole story of keys, to be given to a machine that
    // plays the run again.
    KeyLog pending() const;
    // From the next key a front end hands over, what is scheduled for its
    // arrival or later is dropped first: a run played again from its log
    // is typed over from there, as a recording is.
    void type_over_at_next_live_key() { type_over_ = true; }

private:
    struct Event {
        enum class Kind : std::uint8_t { press, release, tap_release } kind;
        Keystroke key;
    };
    void happen(Time at, const Event& event);
    void make(Keystroke key);
    void brk(std::uint8_t scan_code);
    // When a key handed over now arrives (a retrace start); 0 with no clock.
    Time arrival() const;
    // A key from a front end arrives: the first one after type_over_at_next_live_key()
    // drops the rest of the schedule.
    void live_key_arrives(std::uint8_t scan_code, bool down);

    std::deque<Keystroke> buffer_;
    std::bitset<break_bit> held_;
    std::uint8_t last_code_ = 0;
    // Ordered by time; a multimap puts an equal time after those already
    // there, so each schedule costs a logarithm, however many there are.
    std::multimap<Time, Event> scheduled_;
    const Clock* clock_ = nullptr;
    KeyLog log_;
    bool type_over_ = false;
};

}  // namespace pc
