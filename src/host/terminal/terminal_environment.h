#pragma once
// Reading what the environment says about the terminal, from a block of
// "NAME=value" entries (environ, or a test's own).
#include <string_view>

namespace host {

// The value of `name`, or null when it is not set.
const char* environment_value(const char* const* environment, std::string_view name);
bool starts_with(const char* text, std::string_view prefix);

}  // namespace host
