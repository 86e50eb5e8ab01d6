#pragma once
// The one line for a failure nothing else caught, as the process says it.
#include <exception>
#include <string>

namespace host {

// A path the system would not look at names itself and the reason.
std::string describe_failure(const std::exception& error);

}  // namespace host
