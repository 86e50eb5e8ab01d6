#pragma once
// A tiny program for the tests of going back in a run: its pictures depend
// on a global its data sets (so a run played again with the global not put
// back shows other pictures and ends with another status) and on the space
// bar held, and it prints as it starts and ends.
namespace rewind_probe {

// The retraces it runs for; it returns the frames it drew (modulo 256).
inline constexpr int frames = 100;

int main();

}  // namespace rewind_probe
