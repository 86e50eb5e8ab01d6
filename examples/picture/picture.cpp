// Picture: a PNG converted into a PCX when the program is built, shown the
// way a demo opens. The picture is put on the screen while every colour is
// black, so it is never seen arriving; its own palette then fades in, stays
// a few seconds and fades back to black. A key cuts the wait short.
#include <drowsmere/toolkit.h>

#include "example_start.h"

#include <cstdint>

using namespace drowsmere;

namespace {

// The build converts dusk.png into this file beside the program.
constexpr const char* picture_file = "dusk.pcx";
constexpr std::uint16_t fade_steps = 70;  // a second at 70 retraces a second
constexpr int hold_retraces = 70 * 4;
const DacColour black[256] = {};

// The caption is written in the picture's lightest colour. The converter
// sorts its colours dark to light, but entries it did not need are black,
// so the last entry need not be the lightest.
std::uint8_t lightest_entry(const DacColour (&palette)[256]) {
    int best = 0, best_sum = -1;
    for (int i = 0; i < 256; ++i) {
        const int sum = palette[i].red + palette[i].green + palette[i].blue;
        if (sum > best_sum) best = i, best_sum = sum;
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace

int dos_main() {
    // load_pcx says nothing when the file is missing, so ask first, while
    // the screen is still text.
    if (!file_exists(picture_file)) {
        dos_print("dusk.pcx not found: run from the folder it was built in, or give that folder with --dir.\n");
        return 1;
    }
    Picture picture{};
    picture_alloc(&picture);
    if (picture.pixels == nullptr) return 1;  // picture_alloc has said why
    if (!start_example()) {
        picture_free(&picture);
        return 1;
    }
    // The palette stays in the record, not the DAC, to fade in to.
    load_pcx(picture_file, &picture, false);

    // The picture and its caption come together in the double buffer and go
    // to the screen in one copy, all in black.
    palette_set_range(black, 0, 256);
    const Surface target = surface_of(double_buffer);
    surface_copy_rect(target, 0, 0, Surface{picture.pixels, 200}, 0, 0, 320, 200);
    surface_draw_text(target, 8, 188, lightest_entry(picture.palette), "Drowsmere at dusk", true);
    dbuf_present(double_buffer.block);

    palette_fade_in(picture.palette, 0, 256, fade_steps);
    for (int i = 0; i < hold_retraces && !key_waiting(); ++i) wait_retrace();
    // To black for every entry: palette_fade_out would keep 0 and 255.
    palette_fade_between(picture.palette, black, 0, 256, fade_steps);

    picture_free(&picture);
    dbuf_free();
    set_video_mode(0x03);
    return 0;
}
