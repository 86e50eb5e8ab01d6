#include "pc/keyboard.h"

#include <algorithm>

namespace pc {

void Keyboard::press(Keystroke key) {
    if (buffer_.size() < capacity) buffer_.push_back(key);
}

void Keyboard::schedule(Time at, Keystroke key) {
    scheduled_.push_back({at, key});
    std::stable_sort(scheduled_.begin(), scheduled_.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.at < b.at; });
}

void Keyboard::deliver_due(Time now) {
    auto due = scheduled_.begin();
    while (due != scheduled_.end() && due->at <= now) press((due++)->key);
    scheduled_.erase(scheduled_.begin(), due);
}

}  // namespace pc
