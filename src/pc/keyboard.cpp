#include "pc/keyboard.h"

namespace pc {

void Keyboard::press(Keystroke key) {
    if (buffer_.size() < capacity) buffer_.push_back(key);
}

void Keyboard::schedule(Time at, Keystroke key) { scheduled_.emplace(at, key); }

void Keyboard::deliver_due(Time now) {
    const auto due_end = scheduled_.upper_bound(now);
    for (auto due = scheduled_.begin(); due != due_end; ++due) press(due->second);
    scheduled_.erase(scheduled_.begin(), due_end);
}

}  // namespace pc
