#pragma once
// Small drawing primitives: pixels and spans on `screen`, pixels and 8x8 text
// from the BIOS ROM font on `screen` and on `double_buffer`.
//
// A position (x, y) becomes the 16-bit offset y * 320 + x with no clipping, so
// a position off the surface wraps around inside its 64 KiB window. An
// operation on `double_buffer` does nothing while it has no block.
#include <cstdint>

#include "pc/hardware_numbers.h"

namespace drowsmere {

inline constexpr std::uint16_t screen_width = pc::screen_width;

// The offset of (x, y) on a 320-wide surface, in 16-bit arithmetic.
constexpr std::uint16_t pixel_offset(std::int16_t x, std::int16_t y) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(y) * screen_width + static_cast<std::uint16_t>(x));
}

// The BIOS ROM's 8x8 font at F000:FA6Eh: 8 bytes per code 0-127, byte k is row
// k from the top, bit 7 the leftmost pixel. Codes 128-255 are taken as signed
// bytes and read the 1,024 ROM bytes below the table, which hold no font.
extern const std::uint8_t* const rom_font;

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t index);
std::uint8_t get_pixel(std::int16_t x, std::int16_t y);
void dbuf_put_pixel(std::int16_t x, std::int16_t y, std::uint8_t index);

// Spans from first to last coordinate, both inclusive. A span given in the
// wrong order (x1 > x2, y1 > y2) draws nothing.
void hline(std::int16_t x1, std::int16_t x2, std::int16_t y, std::uint8_t index);
void vline(std::int16_t y1, std::int16_t y2, std::int16_t x, std::uint8_t index);
// A span written as whole 16-bit words: an odd x1 also sets the pixel left of
// it to 0, an even x2 the pixel right of it.
void hline_words(std::int16_t x1, std::int16_t x2, std::int16_t y, std::uint8_t index);

// The glyph of `code` with its top-left corner at (x, y): set bits store
// `index`; clear bits store 0, or leave the pixel alone when `transparent`.
void draw_char(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t index, bool transparent);
// The characters of the zero-terminated `text`, the i-th at (x + 8 * i, y); no wrapping.
void draw_text(std::int16_t x, std::int16_t y, std::uint8_t index, const char* text, bool transparent);
void dbuf_draw_char(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t index, bool transparent);
void dbuf_draw_text(std::int16_t x, std::int16_t y, std::uint8_t index, const char* text, bool transparent);

}  // namespace drowsmere
