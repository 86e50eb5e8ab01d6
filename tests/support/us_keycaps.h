#pragma once
// What the keys of a US PC keyboard type, looked up by what their caps say
// rather than by any front end's own list, so that a front end's key names
// are checked against the keyboard and not against a copy of themselves.
#include <optional>
#include <span>
#include <string_view>

#include "pc/keyboard.h"
#include "pc/us_keyboard.h"

namespace testing_support {

// The keystroke the key whose cap reads `caption` types with `modifiers`, or
// none where a US PC keyboard has no such key (or only one that types
// nothing on its own, like Shift). Captions are
//   one character, as on the cap in lower case: "a", "7", "`", "/";
//   "Space", "Enter", "Backspace", "Tab", "Escape";
//   "F1" to "F10";
//   the keypad's "Keypad 7", "Keypad .", "Keypad +", "Keypad Enter";
//   the cursor block's "Insert", "Delete", "Home", "End", "PageUp",
//   "PageDown", "Up", "Down", "Left", "Right".
std::optional<pc::Keystroke> us_keystroke(std::string_view caption, pc::KeyModifiers modifiers);

// The shift and lock states a key is worth trying with: each alone, none,
// and the pairs where one changes what the other does.
std::span<const pc::KeyModifiers> modifier_states();

}  // namespace testing_support
