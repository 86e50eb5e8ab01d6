/*
 * Sets one more pixel before each retrace, at an offset taken from a global counter and in a
 * colour chosen by the space bar, and returns that counter, so a leftover count changes pictures
 * and status.
 */
#include "run/rewind_probe.h"

#include "toolkit/hardware.h"
#include "toolkit/keys.h"

#include "pc/guest_globals.h"

using namespace drowsmere;

namespace rewind_probe {
namespace {

int frames_drawn = 0;
const pc::LoadTimeValue frames_drawn_at_load{frames_drawn};

constexpr std::uint8_t space_bar = 0x39;

}  // namespace

int main() {
    dos_print("begun\r\n");
    set_video_mode(0x13);
    for (int frame = 0; frame < frames; ++frame) {
        ++frames_drawn;
        screen[frames_drawn] = key_down(space_bar) ? 40 : 15;
        wait_retrace();
    }
    set_video_mode(0x03);
    dos_print("ended\r\n");
    return frames_drawn & 0xFF;
}

}  // namespace rewind_probe
