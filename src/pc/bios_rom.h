#pragma once
// The system BIOS ROM, segment F000h: a 64 KiB image with the 8x8 font for
// codes 0-127 at offset FA6Eh. Reaching a glyph through a signed code byte
// can go up to 1,024 bytes below the font; those bytes are part of the image.
#include <cstdint>

namespace pc {

inline constexpr std::uint16_t rom_font_offset = 0xFA6E;

const std::uint8_t* bios_rom();
inline const std::uint8_t* bios_rom_font() { return bios_rom() + rom_font_offset; }

}  // namespace pc
