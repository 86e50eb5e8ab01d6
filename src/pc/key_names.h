#pragma once
// Keys by the names a person writes on a command line: "space", "esc",
// "enter", "left", "a", "7", "f1", "-" and so on.
#include <optional>
#include <string_view>

#include "pc/us_keyboard.h"

namespace pc {

// The key named `name`, in any case: a letter or digit, a character that a
// key types without Shift ("-", "/", ";" ...), f1 to f10, or one of the
// names listed by key_name_examples. None for anything else.
std::optional<Key> key_named(std::string_view name);

// A few names, for a message that says what a name can be.
inline constexpr std::string_view key_name_examples = "space, esc, enter, left, a, 7 or f1";

}  // namespace pc
