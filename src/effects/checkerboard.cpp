/*
 * Turns a small text pattern into filled 10x10 cells, written straight into the target's bytes.
 * Four pattern rows make a band 40 lines high, and five bands fill the 200 lines.
 */
#include "effects/checkerboard.h"

#include <cstring>
#include <string_view>

#include "pc/hardware_numbers.h"
#include "toolkit/frame_buffer.h"

namespace effects {

using namespace drowsmere;

namespace {

constexpr std::uint16_t cell_size = 10;
constexpr std::uint16_t bands = 5;
constexpr std::uint16_t pattern_rows = 4;
constexpr std::uint16_t pattern_columns = 32;
constexpr std::uint16_t band_bytes = pattern_rows * cell_size * pc::screen_width;  // 12,800
constexpr char filled = '0';

constexpr std::string_view pattern[pattern_rows] = {
    "00  00  00  00  00  00  00  00  ",
    "00  00  00  00  00  00  00  00  ",
    "  00  00  00  00  00  00  00  00",
    "  00  00  00  00  00  00  00  00",
};

// The last cell starts at 51,200 + 9,600 + 310 = 61,110 and its tenth line ends at byte 64,000, so
// the 16-bit offset never wraps.
void fill_cell(std::uint8_t* target, std::uint16_t offset, std::uint8_t colour) {
    for (std::uint16_t yy = 0; yy < cell_size; ++yy)
        std::memset(target + static_cast<std::uint16_t>(offset + yy * pc::screen_width), colour, cell_size);
}

}  // namespace

void checkerboard(std::uint8_t* target, std::uint8_t foreground, std::uint8_t background) {
    // Must precede the fill: when `target` is double_buffer's own block, clearing later would wipe
    // the squares.
    dbuf_clear(background);
    for (std::uint16_t band = 0; band < bands; ++band)
        for (std::uint16_t r = 0; r < pattern_rows; ++r)
            for (std::uint16_t c = 0; c < pattern_columns; ++c)
                if (pattern[r][c] == filled)
                    fill_cell(target, static_cast<std::uint16_t>(band * band_bytes + r * cell_size * pc::screen_width + c * cell_size),
                              foreground);
}

}  // namespace effects
