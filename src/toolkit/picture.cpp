#include "toolkit/picture.h"

#include <cstring>

#include "pc/platform.h"

namespace drowsmere {

namespace {

constexpr int run_header = 192;
constexpr std::int64_t palette_bytes = 768;

// A read at end of file is the C library's -1, which the decoder sees as the
// byte 255: a run header of 63.
std::uint8_t next_byte(int handle) { return static_cast<std::uint8_t>(pc::dos_read_byte(handle)); }

// A palette component is the 8-bit value shifted right by 2; the end-of-file
// indication shifted the same way stays -1, which is stored as 255.
std::uint8_t palette_component(int handle) {
    const int value = pc::dos_read_byte(handle);
    return static_cast<std::uint8_t>(value < 0 ? 0xFF : value >> 2);
}

void decode_pixels(int handle, std::uint8_t* pixels) {
    std::uint32_t count = 0;
    // Decoding runs until more than 64,000 bytes have been stored, so the item
    // after a well-formed image lands in the spare byte. The rest of a run
    // that reaches past that byte is dropped: nothing is stored beyond the block.
    auto store = [&](std::uint8_t value) {
        if (count < picture_block_bytes) pixels[static_cast<std::uint16_t>(count)] = value;
        ++count;
    };
    while (count <= picture_pixel_count) {
        const std::uint8_t b = next_byte(handle);
        if (b >= run_header) {
            const std::uint8_t value = next_byte(handle);
            for (int i = 0; i < b - run_header; ++i) store(value);
        } else {
            store(b);
        }
    }
}

}  // namespace

void picture_alloc(Picture* picture) {
    picture->pixels = pc::dos_allocate(picture_block_bytes);
    if (!picture->pixels) pc::dos_print("\ncouldn't allocate screen buffer");
}

void load_pcx(const char* name, Picture* picture, bool apply_palette) {
    const int handle = pc::dos_open(name);
    if (handle < 0) return;
    for (std::uint8_t& byte : picture->header) byte = next_byte(handle);
    decode_pixels(handle, picture->pixels);
    pc::dos_seek_from_end(handle, -palette_bytes);
    for (DacColour& colour : picture->palette) {
        colour.red = palette_component(handle);
        colour.green = palette_component(handle);
        colour.blue = palette_component(handle);
    }
    pc::dos_close(handle);
    if (apply_palette)
        for (int i = 0; i < 256; ++i) set_dac_entry(static_cast<std::uint8_t>(i), &picture->palette[i]);
}

void picture_free(Picture* picture) { pc::dos_release(picture->pixels); }

void picture_show(const Picture* picture) { std::memcpy(screen, picture->pixels, picture_pixel_count); }

}  // namespace drowsmere
