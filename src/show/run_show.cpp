#include "effects/bead_banner.h"
#include "effects/brighten_fade.h"
#include "effects/checkerboard.h"
#include "effects/sine_table.h"
#include "effects/stretch_reveal.h"
#include "effects/wobble.h"
#include "show/colour.h"
#include "show/picture_stage.h"
#include "show/show.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace show {

using namespace drowsmere;
using namespace effects;

// The stages in their order. Only the effects test the keyboard; the palette
// work and the copies in between always run.
void run_show() {
    build_sine_table();
    dbuf_clear(0);
    // The banner's shades are the default palette's gray ramp, which the
    // picture's palette is about to replace.
    const BannerRamp ramp = save_banner_ramp();
    load_picture_into(picture_file_name, double_buffer.block);
    dbuf_present(double_buffer.block);
    write_banner_ramp(ramp);
    bead_banner(0, 140, 100);
    wobble(screen, double_buffer.block, 2, 0);
    wait_ticks(3);
    brighten_top();
    scratch_copy_dbuf();
    stretch_reveal();
    set_colour(254, 0, 0, 0);
    set_colour(255, 63, 63, 63);
    checkerboard(double_buffer.block, 255, 254);
    wobble(screen, double_buffer.block, 3, 1);
    fade_down();
}

}  // namespace show
