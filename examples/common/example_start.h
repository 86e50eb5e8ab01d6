// The opening most examples share: a double buffer to draw each frame in,
// then the 320x200, 256-colour mode to show it in.
//
//     int dos_main() {
//         if (!start_example()) return 1;
//         ...
//
// The buffer is asked for first, while the screen is still in text mode, so
// that a machine without the memory for it (try --memory 32) reads why in
// one line instead of seeing a blank graphics screen. Give the buffer back
// with dbuf_free() before the program returns.
#pragma once

#include <drowsmere/toolkit.h>

// False, once the reason has been printed, when the double buffer cannot be
// had; the program should then end with status 1.
inline bool start_example() {
    if (!drowsmere::dbuf_alloc(200)) {
        drowsmere::dos_print("\nNot enough memory for the double buffer.");
        return false;
    }
    drowsmere::set_video_mode(0x13);
    return true;
}
