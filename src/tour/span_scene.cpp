#include "toolkit/draw.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;
namespace {

constexpr int loupe_scale = 5;

// Grows six bars of hline on the left and six columns of vline on the right, a pixel a frame.
void grow_bars() {
    constexpr int lengths[6] = {130, 60, 100, 30, 115, 80};
    constexpr std::uint8_t inks[6] = {red, orange, yellow, green, cyan, purple};
    draw_text(8, 20, white, "hline", false);
    draw_text(168, 20, white, "vline", false);
    for (int step = 1; step <= 130; ++step) {
        for (int bar = 0; bar < 6; ++bar) {
            const int length = step < lengths[bar] ? step : lengths[bar];
            for (int row = 0; row < 6; ++row)
                hline(8, static_cast<std::int16_t>(8 + length), static_cast<std::int16_t>(32 + bar * 9 + row), inks[bar]);
            const int height = length * 50 / 130;
            for (int column = 0; column < 14; ++column)
                vline(static_cast<std::int16_t>(84 - height), 84, static_cast<std::int16_t>(168 + bar * 24 + column), inks[bar]);
        }
        wait_retrace();
    }
}

// Shows the 12 x 8 pixels at (x, y) five times larger at (to_x, to_y).
void loupe(std::int16_t x, std::int16_t y, std::int16_t to_x, std::int16_t to_y) {
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 12; ++column) {
            const std::uint8_t v = get_pixel(static_cast<std::int16_t>(x + column), static_cast<std::int16_t>(y + row));
            for (int dy = 0; dy < loupe_scale; ++dy) {
                const auto left = static_cast<std::int16_t>(to_x + column * loupe_scale);
                hline(left, static_cast<std::int16_t>(left + loupe_scale - 1),
                      static_cast<std::int16_t>(to_y + row * loupe_scale + dy), v);
            }
        }
}

// The same span drawn both ways, row by row; hline_words turns the pixel
// beside an odd start and beside an even end to 0.
void compare_word_spans() {
    constexpr std::int16_t top = 108;
    for (std::int16_t y = top - 4; y < top + 28; ++y) hline(0, 319, y, light_gray);
    draw_text(8, 94, white, "hline 41..140", false);
    draw_text(160, 94, white, "hline_words 181..280", false);
    for (std::int16_t row = 0; row < 24; ++row) {
        hline(41, 140, static_cast<std::int16_t>(top + row), red);
        hline_words(181, 280, static_cast<std::int16_t>(top + row), red);
        wait_retrace();
    }
    hold(35);
    // Both ends of both spans, magnified: the words' span has a black pixel
    // column beside each end.
    draw_text(4, 138, white, "their ends, 5 times larger:", false);
    loupe(37, top, 10, 148);
    loupe(131, top, 90, 148);
    loupe(177, top, 170, 148);
    loupe(271, top, 250, 148);
    draw_text(4, 191, white, "odd start, even end: 0 beside it", false);
}

}  // namespace

void span_scene() {
    for (std::int16_t y = 0; y < 200; ++y) hline(0, 319, y, dark_gray);
    caption(4, yellow, "spans: hline, vline, hline_words");
    grow_bars();
    compare_word_spans();
    hold(210);
}

}  // namespace tour
