// A program that waits for the left arrow to go down, then to come up, then
// reads the keystroke it typed: it ends only when a front end has delivered
// both the press and the release, with status 5 when the keystroke was the
// arrow's (scan code 4Bh, no ASCII) and 6 otherwise.
#include <drowsmere/toolkit.h>

using namespace drowsmere;

int dos_main() {
    constexpr std::uint8_t left_arrow = 0x4B;
    set_video_mode(0x13);
    while (!key_down(left_arrow)) wait_retrace();
    // Something on the screen while the key is held, for whoever watches.
    screen[0] = 15;
    while (key_down(left_arrow)) wait_retrace();
    return read_key() == 0x4B00 ? 5 : 6;
}
