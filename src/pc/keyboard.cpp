#include "pc/keyboard.h"

#include <iterator>

namespace pc {

void Keyboard::press(Keystroke key) {
    // Scan code 0 is what a keystroke that no key types carries (one made by
    // a terminal): there is no key to hold down.
    if (key.scan_code != 0 && key.scan_code < break_bit) {
        held_.set(key.scan_code);
        last_code_ = key.scan_code;
    }
    if (buffer_.size() < capacity) buffer_.push_back(key);
}

void Keyboard::release(std::uint8_t scan_code) {
    // A key the PC never saw go down (a front end kept its press for itself)
    // sends it no break code either.
    if (!held(scan_code)) return;
    held_.reset(scan_code);
    last_code_ = static_cast<std::uint8_t>(scan_code | break_bit);
}

void Keyboard::tap(Keystroke key, Time release_at) {
    for (auto event = scheduled_.begin(); event != scheduled_.end();) {
        const bool earlier_tap = event->second.kind == Event::Kind::tap_release &&
                                 event->second.key.scan_code == key.scan_code && event->first <= release_at;
        event = earlier_tap ? scheduled_.erase(event) : std::next(event);
    }
    press(key);
    scheduled_.emplace(release_at, Event{Event::Kind::tap_release, key});
}

void Keyboard::schedule(Time at, Keystroke key) { scheduled_.emplace(at, Event{Event::Kind::press, key}); }

void Keyboard::schedule_release(Time at, std::uint8_t scan_code) {
    scheduled_.emplace(at, Event{Event::Kind::release, {scan_code, 0}});
}

void Keyboard::happen(const Event& event) {
    if (event.kind == Event::Kind::press)
        press(event.key);
    else
        release(event.key.scan_code);
}

void Keyboard::deliver_due(Time now) {
    const auto due_end = scheduled_.upper_bound(now);
    for (auto due = scheduled_.begin(); due != due_end; ++due) happen(due->second);
    scheduled_.erase(scheduled_.begin(), due_end);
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
