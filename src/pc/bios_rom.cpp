/*
 * Builds the ROM image on the first call and hands the same bytes to every later one.
 */
#include "pc/bios_rom.h"

#include <algorithm>
#include <array>

#include "pc/font8x8.h"
#include "pc/hardware_numbers.h"

namespace pc {
namespace {

std::array<std::uint8_t, window_bytes> build() {
    // Bytes outside the font stay zero.
    std::array<std::uint8_t, window_bytes> rom{};
    std::copy(font8x8.begin(), font8x8.end(), rom.begin() + rom_font_offset);
    return rom;
}

}  // namespace

const std::uint8_t* bios_rom() {
    static const std::array<std::uint8_t, window_bytes> rom = build();
    return rom.data();
}

}  // namespace pc
