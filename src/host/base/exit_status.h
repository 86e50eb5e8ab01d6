#pragma once
// The exit statuses of our own, beside the program's: what a process that
// runs a program on the virtual PC ends with when the program did not decide.

namespace host {

inline constexpr int status_usage = 2;          // a bad option or value
inline constexpr int status_front_end = 3;      // a front end could not do its work
inline constexpr int status_window_closed = 4;  // the window was closed before the program ended
inline constexpr int status_interrupted_base = 128;  // + the signal's number

}  // namespace host
