#pragma once
// What a byte typed on the terminal types on the PC: the same character, with
// the scan code of the US key that types it, so a program that reads scan
// codes sees what the window would give it.
#include "pc/keyboard.h"
#include "pc/timeline.h"

namespace host {

// The keystroke for one byte from the terminal; scan code 0 for a byte that
// no PC key types.
pc::Keystroke terminal_keystroke(unsigned char byte);

// A terminal sends what a key types, never that it was let go: each byte is
// a press whose release comes at the start of the fifth retrace after `now`
// (57-71 ms on), long enough for a program that looks once a frame, or once
// a tick, to see the key held, and longer than a terminal's key repeat, so a
// key held until it repeats stays held.
pc::Time terminal_release_time(pc::Time now);

}  // namespace host
