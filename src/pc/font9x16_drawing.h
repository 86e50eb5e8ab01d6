#pragma once
// How the text font's glyphs are written down: eight glyphs side by side in
// a block, one string per pixel row ('#' lit, '.' dark, 8 columns each, a
// space between glyphs), so that a block reads as the screen shows it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/font9x16.h"

namespace pc {

inline constexpr std::size_t glyphs_per_block = 8;

using GlyphBlock = std::string_view[text_cell_height];

// Row `row` of glyph `glyph` in `block`, bit 7 being column 0.
inline std::uint8_t drawn_row(const GlyphBlock& block, std::size_t glyph, std::size_t row) {
    std::uint8_t bits = 0;
    for (std::size_t x = 0; x < 8; ++x)
        if (block[row][glyph * 9 + x] == '#') bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
    return bits;
}

}  // namespace pc
