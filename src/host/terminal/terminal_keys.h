#pragma once
// What a byte typed on the terminal types on the PC: the same character, with
// the scan code of the US key that types it, so a program that reads scan
// codes sees what the window would give it.
#include "pc/keyboard.h"

namespace host {

// The keystroke for one byte from the terminal; scan code 0 for a byte that
// no PC key types.
pc::Keystroke terminal_keystroke(unsigned char byte);

}  // namespace host
