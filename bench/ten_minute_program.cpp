/*
 * Draws straight to the screen and waits once per frame, so the number of frames sets the running
 * time.
 */
#include "ten_minute_program.h"

#include <cstdint>

#include "toolkit/hardware.h"
#include "toolkit/keys.h"

using namespace drowsmere;

namespace bench {

int ten_minute_program() {
    set_video_mode(0x13);
    for (int frame = 0; frame < ten_minute_retraces; ++frame) {
        // Without the key, each colour lasts 70 frames, from 32 to 95; frame 4480 is back at 32.
        const std::uint8_t colour = key_down(0x39) ? 40 : static_cast<std::uint8_t>(32 + frame / 70 % 64);
        const int column = frame % 320;
        for (int row = 0; row < 200; row += 8) screen[row * 320 + column] = colour;
        wait_retrace();
    }
    set_video_mode(0x03);
    return 0;
}

}  // namespace bench
