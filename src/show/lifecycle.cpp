/*
 * Runs the show from start to finish: both 200-row buffers are obtained before the screen leaves
 * text mode, the show plays, then the buffers are freed and the credits printed.
 */
#include "pc/hardware_numbers.h"
#include "pc/platform.h"
#include "effects/scratch_buffer.h"
#include "show/show.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace show {

using namespace drowsmere;
using namespace effects;

namespace {

constexpr const char* credits[] = {
    "Drowsmere v0.1\n",
    "By Ostermin of Quillmarsh\n",
    "ostermin@quillmarsh.example.org\n",
    "http://quillmarsh.example.org/\n",
    "July 11, 1998\n\n",
    "Started and finished during an all-night lan party at Kestrans' house...\n",
    "Not bad for 7 hours work ;)\n",
};

}  // namespace

void start_show() {
    if (!dbuf_alloc(200)) {
        pc::dos_print("\nNot enough memory to create double buffer.");
        pc::dos_exit(1);
    }
    if (!scratch_alloc(200)) {
        pc::dos_print("\nNot enough memory to create scratch double buffer.");
        // The first buffer is already held here, so it is released before exiting.
        dbuf_free();
        pc::dos_exit(1);
    }
    set_video_mode(pc::mode_320x200x256);
    // Clearing before presenting makes the first image plain colour 0 rather than whatever the
    // buffer held.
    dbuf_clear(0);
    dbuf_present(double_buffer.block);
}

void end_show() {
    scratch_free();
    dbuf_free();
    // Text mode comes back before the credits so that they print on a text screen.
    set_video_mode(pc::mode_text_80x25);
    for (const char* line : credits) pc::dos_print(line);
    wait_ticks(20);
    pc::dos_exit(1);
}

void main() {
    start_show();
    run_show();
    end_show();
}

}  // namespace show
