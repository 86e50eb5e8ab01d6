#include "tour/tour.h"

#include "pc/hardware_numbers.h"
#include "pc/platform.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"
#include "toolkit/picture_load.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;

void main() {
    if (!dbuf_alloc(200)) {
        pc::dos_print("\nNot enough memory to create double buffer.");
        pc::dos_exit(1);
    }
    set_video_mode(pc::mode_320x200x256);

    // The sheet is read the way the show reads its picture: a missing file is
    // reported in text mode with status 1, a block that cannot be had ends with 2.
    Picture sheet;
    if (!picture_try_alloc(&sheet)) pc::dos_exit(2);
    load_picture_into(sprite_sheet_name, sheet.pixels);
    load_gradient();

    title_scene();
    text_scene();
    span_scene();
    sprite_motion_scene(&sheet);
    sprite_scaling_scene(&sheet);
    sprite_collision_scene(&sheet);
    transition_scenes(&sheet);

    picture_free(&sheet);
    dbuf_free();
    set_video_mode(pc::mode_text_80x25);
    pc::dos_print("That was the Drowsmere toolkit tour.\n");
    wait_ticks(20);
    pc::dos_exit(0);
}

}  // namespace tour
