/*
 * Gives the scenes their shared pacing, backdrop, captions, palette copies and sprites.
 * load_gradient has to run before draw_gradient_backdrop shows its colours, since the backdrop
 * only writes palette indices. Captions go through centred_x, which counts 8 pixels a character.
 */
#include "tour/stage.h"

#include <cstring>

#include "toolkit/draw.h"

namespace tour {

using namespace drowsmere;

void hold(int retraces) {
    for (int i = 0; i < retraces; ++i) wait_retrace();
}

void load_gradient() {
    // Deep blue, to purple, to orange: three 6-bit ramps that cross.
    for (int i = 0; i < gradient_length; ++i) {
        // Each ramp stays within 0 to 63: red runs from 8 to 63, green from 4 to 34, and blue
        // climbs from 24 to 40 and falls to 9.
        const DacColour colour{static_cast<std::uint8_t>(8 + i * 55 / 63),
                               static_cast<std::uint8_t>(i < 40 ? 4 : 4 + (i - 40) * 30 / 23),
                               static_cast<std::uint8_t>(i < 32 ? 24 + i / 2 : 40 - (i - 32))};
        set_dac_entry(static_cast<std::uint8_t>(gradient_first + i), &colour);
    }
}

// Row 199 gives 199 * 64 / 200 = 63, the gradient's last entry, so the index never runs past it.
void draw_gradient_backdrop() {
    for (std::int16_t y = 0; y < 200; ++y)
        hline(0, 319, y, static_cast<std::uint8_t>(gradient_first + y * gradient_length / 200));
}

std::int16_t centred_x(const char* text) {
    return static_cast<std::int16_t>((320 - 8 * static_cast<int>(std::strlen(text))) / 2);
}

void caption(std::int16_t y, std::uint8_t index, const char* text) {
    const std::int16_t x = centred_x(text);
    // hline includes its right end, so 35 characters at x 20 get a band from 16 to 303, four
    // pixels wider on either side.
    const auto right = static_cast<std::int16_t>(x + 8 * static_cast<int>(std::strlen(text)) + 3);
    // The band gives the text a clear edge on any backdrop; the text itself is
    // opaque, so its cells are black too.
    for (int row = -2; row < 10; ++row) hline(static_cast<std::int16_t>(x - 4), right, static_cast<std::int16_t>(y + row), black);
    draw_text(x, y, index, text, false);
}

SavedPalette save_palette() {
    SavedPalette saved;
    for (int i = 0; i < 256; ++i) get_dac_entry(static_cast<std::uint8_t>(i), &saved.entries[i]);
    return saved;
}

void restore_palette(const SavedPalette& palette) {
    for (int i = 0; i < 256; ++i) set_dac_entry(static_cast<std::uint8_t>(i), &palette.entries[i]);
}

// Slots fill from 0 whatever the first column is: column 7 with a count of 1 becomes frame 0. The
// caller passes the result to sprite_free when done.
Sprite cast_sprite(const Picture* sheet, std::int16_t x, std::int16_t y, std::uint16_t row,
                   std::uint16_t first_column, std::uint16_t count) {
    Sprite sprite;
    sprite_init(&sprite, x, y, 0, 0, 0, 0);
    for (std::uint16_t slot = 0; slot < count; ++slot)
        sprite_grab_frame(sheet, &sprite, slot, static_cast<std::uint16_t>(first_column + slot), row);
    return sprite;
}

}  // namespace tour
