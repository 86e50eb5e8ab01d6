#include "pc/keyboard.h"

#include <iterator>

namespace pc {

Time Keyboard::arrival() const {
    return clock_ ? timeline::retrace_start(arrival_retrace(clock_->now())) : 0;
}

void Keyboard::make(Keystroke key) {
    // Scan code 0 is what a keystroke that no key types carries (one made by
    // a terminal): there is no key to hold down.
    if (key.scan_code != 0 && key.scan_code < break_bit) {
        held_.set(key.scan_code);
        last_code_ = key.scan_code;
    }
    if (buffer_.size() < capacity) buffer_.push_back(key);
}

void Keyboard::brk(std::uint8_t scan_code) {
    // A key the PC never saw go down (a front end kept its press for itself)
    // sends it no break code either.
    if (!held(scan_code)) return;
    held_.reset(scan_code);
    last_code_ = static_cast<std::uint8_t>(scan_code | break_bit);
}

void Keyboard::live_key_arrives(std::uint8_t scan_code, bool down) {
    if (!type_over_) return;
    // The release of a key the PC does not hold is no typing: a front end
    // sends it for a key it kept for itself (the window's seek keys).
    if (!down && !held(scan_code)) return;
    type_over_ = false;
    scheduled_.erase(scheduled_.lower_bound(arrival()), scheduled_.end());
}

KeyLog Keyboard::pending() const {
    KeyLog pending;
    for (const auto& [at, event] : scheduled_) {
        const bool down = event.kind == Event::Kind::press;
        // At the retrace it falls in, as happen() logs it.
        const auto retrace = static_cast<std::uint64_t>(at < 0 ? 0 : at / timeline::frame_period);
        pending.events.push_back({retrace, down, event.key.scan_code, down ? event.key.ascii : std::uint8_t{0}});
    }
    return pending;
}

void Keyboard::press(Keystroke key) {
    live_key_arrives(key.scan_code, true);
    if (!clock_) return happen(0, Event{Event::Kind::press, key});
    schedule(arrival(), key);
    deliver_due(clock_->now());
}

void Keyboard::release(std::uint8_t scan_code) {
    live_key_arrives(scan_code, false);
    if (!clock_) return happen(0, Event{Event::Kind::release, {scan_code, 0}});
    schedule_release(arrival(), scan_code);
    deliver_due(clock_->now());
}

void Keyboard::tap(Keystroke key, Time release_at) {
    live_key_arrives(key.scan_code, true);
    const Time pressed_at = arrival();
    // The release comes at a retrace too, and after the press, so that the
    // key is seen held.
    Time released_at = timeline::retrace_start(arrival_retrace(release_at));
    if (clock_ && released_at <= pressed_at) released_at = pressed_at + timeline::frame_period;
    if (!clock_) released_at = release_at;
    for (auto event = scheduled_.begin(); event != scheduled_.end();) {
        const bool earlier_tap = event->second.kind == Event::Kind::tap_release &&
                                 event->second.key.scan_code == key.scan_code && event->first <= released_at;
        event = earlier_tap ? scheduled_.erase(event) : std::next(event);
    }
    press(key);
    scheduled_.emplace(released_at, Event{Event::Kind::tap_release, key});
}

void Keyboard::schedule(Time at, Keystroke key) { scheduled_.emplace(at, Event{Event::Kind::press, key}); }

void Keyboard::schedule_release(Time at, std::uint8_t scan_code) {
    scheduled_.emplace(at, Event{Event::Kind::release, {scan_code, 0}});
}

void Keyboard::replay(const KeyLog& log) {
    for (const KeyEvent& event : log.events) {
        const Time at = timeline::retrace_start(event.retrace);
        if (event.down)
            schedule(at, {event.scan_code, event.ascii});
        else
            schedule_release(at, event.scan_code);
    }
}

void Keyboard::happen(Time at, const Event& event) {
    const bool down = event.kind == Event::Kind::press;
    // A key scheduled between retraces (by a test) is kept at the retrace
    // it falls in.
    const auto retrace = static_cast<std::uint64_t>(at < 0 ? 0 : at / timeline::frame_period);
    log_.events.push_back({retrace, down, event.key.scan_code, down ? event.key.ascii : std::uint8_t{0}});
    if (down)
        make(event.key);
    else
        brk(event.key.scan_code);
}

void Keyboard::deliver_due(Time now) {
    // One at a time: what happens may not schedule more, but the map is
    // never walked while it changes.
    while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
        const auto due = scheduled_.begin();
        const Time at = due->first;
        const Event event = due->second;
        scheduled_.erase(due);
        happen(at, event);
    }
}

std::optional<Keystroke> Keyboard::peek() const {
    if (buffer_.empty()) return std::nullopt;
    return buffer_.front();
}

std::optional<Keystroke> Keyboard::take() {
    if (buffer_.empty()) return std::nullopt;
    const Keystroke key = buffer_.front();
    buffer_.pop_front();
    return key;
}

}  // namespace pc
