#include <cstring>

#include "toolkit/draw.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;
namespace {

constexpr const char* sample = "Sphinx of black quartz, judge my vow!";

// Types `text` one character every other retrace.
void type_out(std::int16_t x, std::int16_t y, std::uint8_t index, const char* text, bool transparent) {
    for (int i = 0; text[i] != '\0'; ++i) {
        draw_char(static_cast<std::int16_t>(x + 8 * i), y, static_cast<std::uint8_t>(text[i]), index, transparent);
        hold(2);
    }
}

// Diagonal stripes of the gradient, so that a transparent glyph's gaps show them.
void draw_stripes() {
    for (std::int16_t x = 0; x < 320; ++x)
        for (std::int16_t y = 0; y < 200; ++y)
            put_pixel(x, y, static_cast<std::uint8_t>(gradient_first + ((x + y) / 6) % 2 * 24 + y / 8));
}

}  // namespace

void text_scene() {
    draw_stripes();
    caption(4, yellow, "ROM-font text: draw_text, draw_char");

    draw_text(4, 28, white, "transparent: only the glyph changes", false);
    type_out(8, 42, yellow, sample, true);
    draw_text(4, 62, white, "opaque: the whole 8x8 cell, ground 0", false);
    type_out(8, 76, yellow, sample, false);

    draw_text(4, 100, white, "draw_char, codes 0-127 of the ROM:", false);
    // 16 codes a row, on a 10-pixel pitch so that each cell stands alone.
    constexpr std::int16_t grid_x = 80;
    constexpr std::int16_t grid_y = 114;
    for (int code = 0; code < 128; ++code) {
        draw_char(static_cast<std::int16_t>(grid_x + code % 16 * 10), static_cast<std::int16_t>(grid_y + code / 16 * 10),
                  static_cast<std::uint8_t>(code), white, false);
        hold(1);
    }
    hold(140);
}

}  // namespace tour
