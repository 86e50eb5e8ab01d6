#pragma once
// The keyboard beyond "is a key waiting": reading keystrokes out of the BIOS
// buffer, and which keys are held down now.
#include <cstdint>

namespace drowsmere {

// Waits for the next keystroke and takes it out of the BIOS buffer (INT 16h
// AH = 00h): the scan code in the high byte, the ASCII code in the low byte
// (0 for keys that type no character, such as the arrows and F1).
std::uint16_t read_key();
// True when a keystroke waits, and then stores it in *key as read_key would
// give it (unless key is null), leaving it in the buffer (INT 16h AH = 01h).
// Never waits.
bool peek_key(std::uint16_t* key);
// True while the key with scan code `scan` (set 1, 01h-7Fh) is held down:
// between its make code and its break code.
bool key_down(std::uint8_t scan);

}  // namespace drowsmere
