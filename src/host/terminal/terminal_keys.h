#pragma once
// What a byte typed on the terminal types on the PC: the same character, with
// the scan code of the US key that types it, so a program that reads scan
// codes sees what the window would give it.
#include <cstddef>
#include <optional>
#include <span>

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

// The keys a terminal sends as escape sequences that the terminal front end
// may keep for itself: F9 pauses and goes on, and while paused F10 and the
// arrows, Page Up, Page Down and Home move the show. Terminals send no
// Pause key of their own.
enum class TerminalKey { f9, f10, left, right, home, page_up, page_down };

struct TerminalKeySequence {
    TerminalKey key;
    std::size_t length;  // the bytes it takes
};

// The key whose sequence `bytes` starts with, as xterm, the Linux console
// and their followers send it (modifiers aside); none for any other byte.
// A sequence cut short by the end of `bytes` is none: its bytes go on as typed.
std::optional<TerminalKeySequence> terminal_key_at(std::span<const unsigned char> bytes);

}  // namespace host
