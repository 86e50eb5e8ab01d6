#pragma once
// Full-screen 256-colour PCX pictures: the raw header, the palette as DAC
// values, and the decoded 320x200 pixels.
#include <cstdint>

#include "pc/hardware_numbers.h"
#include "toolkit/hardware.h"

namespace drowsmere {

inline constexpr std::uint32_t picture_pixel_count = pc::screen_bytes;
// The pixels and one byte more, which receives the first byte after the image
// data (normally the palette marker 12).
inline constexpr std::uint32_t picture_block_bytes = picture_pixel_count + 1;

struct Picture {
    std::uint8_t header[128];
    DacColour palette[256];
    std::uint8_t* pixels;
};

// Prints "\ncouldn't allocate screen buffer" and leaves `pixels` null when no block is available.
void picture_alloc(Picture* picture);
// `pixels` must hold an allocated block. A file that cannot be opened leaves
// the record and the DAC untouched.
void load_pcx(const char* name, Picture* picture, bool apply_palette);
void picture_free(Picture* picture);
void picture_show(const Picture* picture);

}  // namespace drowsmere
