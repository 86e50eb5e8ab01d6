#pragma once
// What the tour's scenes share: the colours they draw in, holding a picture
// for a while, captions, the backdrop and the sprites cut from the sheet.
#include <array>
#include <cstdint>

#include "toolkit/hardware.h"
#include "toolkit/picture.h"
#include "toolkit/sprite.h"

namespace tour {

inline constexpr const char* sprite_sheet_name = "sprites.pcx";

// DAC entries: the sheet's own inks, and a gradient of the tour's above them.
enum Ink : std::uint8_t {
    black = 0,
    dark_gray = 2,
    light_gray = 4,
    white = 5,
    red = 7,
    orange = 11,
    yellow = 14,
    green = 17,
    dark_blue = 19,
    cyan = 21,
    purple = 24,
    gradient_first = 64,  // 64 entries from deep blue through purple to orange
};
inline constexpr int gradient_length = 64;

// The sheet's rows and the items on its third row.
inline constexpr std::uint16_t coin_row = 0;
inline constexpr std::uint16_t ship_row = 1;
inline constexpr std::uint16_t item_row = 2;
enum Item : std::uint16_t { star, heart, gem, smiley, key, potion, mushroom, bomb };

// Waits for `retraces` vertical retraces (70 a second).
void hold(int retraces);
// Loads the tour's gradient into the DAC.
void load_gradient();
// Fills `screen` with horizontal bands of the gradient.
void draw_gradient_backdrop();
// A line of text in `index` on an opaque band of black, centred on `screen`.
void caption(std::int16_t y, std::uint8_t index, const char* text);
std::int16_t centred_x(const char* text);

// All 256 DAC entries, kept to be put back after a fade.
struct SavedPalette {
    std::array<drowsmere::DacColour, 256> entries;
};
SavedPalette save_palette();
void restore_palette(const SavedPalette& palette);

// A sprite at (x, y) with `count` frames cut from the sheet's `row`, starting at `first_column`.
drowsmere::Sprite cast_sprite(const drowsmere::Picture* sheet, std::int16_t x, std::int16_t y, std::uint16_t row,
                   std::uint16_t first_column, std::uint16_t count);

}  // namespace tour
