/*
 * Composes the title in the double buffer and presents it once a frame for 175 frames. The buffer
 * is cleared only at the start, so stars pile up, while the big word and the lines are drawn again
 * over them each frame. dbuf_big_text enlarges ROM glyphs and dbuf_centred places the smaller
 * lines.
 */
#include <cstring>

#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;
namespace {

constexpr int title_scale = 5;

// A word in the ROM font at five times its size, read straight from rom_font.
void dbuf_big_text(std::int16_t x, std::int16_t y, std::uint8_t index, const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        // A glyph is 8 bytes, one a row, so 'T' (84) starts at byte 672. The cast keeps a
        // character above 127 from giving a negative offset where char is signed.
        const std::uint8_t* rows = rom_font + static_cast<std::uint8_t>(text[i]) * 8;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                // The highest bit is the leftmost pixel; clear bits are skipped, so the stars show
                // between the strokes.
                if (!(rows[row] & (0x80 >> column))) continue;
                for (int dy = 0; dy < title_scale; ++dy)
                    for (int dx = 0; dx < title_scale; ++dx)
                        dbuf_put_pixel(static_cast<std::int16_t>(x + (i * 8 + column) * title_scale + dx),
                                       static_cast<std::int16_t>(y + row * title_scale + dy), index);
            }
    }
}

void dbuf_centred(std::int16_t y, std::uint8_t index, const char* text) {
    dbuf_draw_text(centred_x(text), y, index, text, true);
}

}  // namespace

void title_scene() {
    constexpr const char* lines[] = {
        "a tour of the mode-13h toolkit",
        "",
        "composed in the double buffer with",
        "dbuf_put_pixel and dbuf_draw_text,",
        "then presented with dbuf_present",
    };
    constexpr const char* word = "TOOLKIT";
    // Seven characters of 40 pixels make 280, which leaves x at 20.
    const auto word_x = static_cast<std::int16_t>((320 - 8 * title_scale * static_cast<int>(std::strlen(word))) / 2);

    // Stars come out one handful a frame while the lines appear beneath the word.
    dbuf_clear(dark_blue);
    for (int frame = 0; frame < 175; ++frame) {
        for (int star = 0; star < 6; ++star) {
            const auto x = static_cast<std::int16_t>(next_random() % 320);
            const auto y = static_cast<std::int16_t>(next_random() % 200);
            dbuf_put_pixel(x, y, frame % 2 ? white : light_gray);
        }
        dbuf_big_text(word_x, 24, yellow, word);
        // A line is added every 15 frames, the fifth at frame 60; the test against 5 stops i at
        // the end of the array, as frame / 15 goes on to 11.
        for (int i = 0; i < 5 && i <= frame / 15; ++i) dbuf_centred(static_cast<std::int16_t>(90 + 12 * i), white, lines[i]);
        wait_retrace();
        dbuf_present(double_buffer.block);
    }
    hold(70);
}

}  // namespace tour
