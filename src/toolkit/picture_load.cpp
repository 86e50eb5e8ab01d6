/*
 * Loads a picture by way of a temporary block: load_pcx decodes into it, and the 64,000 pixels are
 * then copied to the caller's destination.
 */
#include "toolkit/picture_load.h"

#include <cstring>
#include <string>

#include "pc/hardware_numbers.h"
#include "pc/platform.h"

namespace drowsmere {

bool picture_try_alloc(Picture* picture) {
    picture->pixels = pc::dos_allocate(picture_block_bytes);
    return picture->pixels != nullptr;
}

void load_picture_into(const char* name, std::uint8_t* destination) {
    // load_pcx returns silently when the open fails, so this extra open finds out first.
    const int probe = pc::dos_open(name);
    if (probe < 0) {
        pc::dos_print(std::string(name) + " not found\n");
        set_video_mode(pc::mode_text_80x25);
        pc::dos_exit(1);
    }
    pc::dos_close(probe);

    Picture picture;
    if (!picture_try_alloc(&picture)) pc::dos_exit(2);
    load_pcx(name, &picture, true);
    std::memcpy(destination, picture.pixels, picture_pixel_count);
    picture_free(&picture);
}

}  // namespace drowsmere
