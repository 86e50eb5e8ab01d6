#include "effects/bead_banner.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>

#include "pc/hardware_numbers.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"

namespace effects {

using namespace drowsmere;

namespace {

constexpr std::uint16_t text_rows = 5;
constexpr std::uint16_t text_columns = 32;
constexpr std::uint16_t cell_size = 10;
constexpr char bead_character = '8';
constexpr std::uint8_t shade_base = 16;

// One block of 5 rows of 32 cells; the text has a single block.
constexpr std::string_view banner_text =
    "    888 8   888 888 888   88    "
    "    8   8   8   8   8 8  8  8   "
    "    888 8   88  88  888    8    "
    "      8 8   8   8   8           "
    "    888 888 888 888 8      8    ";
constexpr std::size_t block_cells = text_rows * text_columns;
static_assert(banner_text.size() == block_cells);

// A sphere lit from the upper left; 0 lets what is below show through.
constexpr std::uint8_t bead[cell_size][cell_size] = {
    {0, 0, 0, 23, 22, 22, 0, 0, 0, 0},
    {0, 0, 25, 25, 23, 23, 20, 0, 0, 0},
    {0, 26, 28, 28, 26, 24, 22, 20, 19, 0},
    {0, 26, 29, 28, 26, 25, 22, 20, 19, 0},
    {23, 26, 29, 29, 26, 25, 22, 20, 19, 17},
    {21, 23, 25, 25, 23, 23, 20, 19, 18, 16},
    {0, 23, 24, 24, 23, 21, 20, 19, 17, 0},
    {0, 21, 22, 22, 21, 20, 19, 17, 16, 0},
    {0, 0, 19, 19, 18, 17, 16, 0, 0, 0},
    {0, 0, 0, 18, 17, 17, 0, 0, 0, 0},
};

// Cells of a block the text does not have are empty, rather than whatever
// lies beyond the text.
bool holds_bead(std::uint8_t block, std::uint16_t row, std::uint16_t column) {
    const std::size_t index = std::size_t{block} * block_cells + row * text_columns + column;
    return index < banner_text.size() && banner_text[index] == bead_character;
}

// A bead row as two blends, 8 pixels and 2: the DAC indexes to draw and a
// mask of the pixels that are drawn at all, laid out as the bytes in memory.
struct BeadRow {
    std::uint64_t low_mask, low_colours;
    std::uint16_t high_mask, high_colours;
};

// The word that `bytes` make when they lie in memory in this order: what
// std::bit_cast gives, spelt out for standard libraries that lack it.
template <typename Word, std::size_t N>
constexpr Word word_in_memory(std::span<const std::uint8_t, N> bytes) {
    static_assert(N == sizeof(Word));
    Word word = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t shift = std::endian::native == std::endian::little ? i : N - 1 - i;
        word = static_cast<Word>(word | static_cast<Word>(Word{bytes[i]} << (8 * shift)));
    }
    return word;
}

constexpr std::array<BeadRow, cell_size> bead_rows = [] {
    std::array<BeadRow, cell_size> rows{};
    for (std::size_t by = 0; by < cell_size; ++by) {
        std::array<std::uint8_t, cell_size> mask{}, colours{};
        for (std::size_t bx = 0; bx < cell_size; ++bx) {
            mask[bx] = bead[by][bx] != 0 ? 0xFF : 0x00;
            colours[bx] = bead[by][bx] != 0 ? static_cast<std::uint8_t>(bead[by][bx] + shade_base) : 0;
        }
        const auto low = [](const std::array<std::uint8_t, cell_size>& bytes) {
            return word_in_memory<std::uint64_t>(std::span(bytes).first<8>());
        };
        const auto high = [](const std::array<std::uint8_t, cell_size>& bytes) {
            return word_in_memory<std::uint16_t>(std::span(bytes).subspan<8, 2>());
        };
        rows[by] = {low(mask), low(colours), high(mask), high(colours)};
    }
    return rows;
}();

template <typename Word>
void blend(std::uint8_t* pixels, Word mask, Word colours) {
    Word old;
    std::memcpy(&old, pixels, sizeof old);
    const Word blended = static_cast<Word>((old & ~mask) | colours);
    std::memcpy(pixels, &blended, sizeof blended);
}

// Row `by` of a bead whose ten pixels start at `row`, all inside the window.
void blend_bead_row(std::uint8_t* row, std::uint16_t by) {
    blend(row, bead_rows[by].low_mask, bead_rows[by].low_colours);
    blend(row + 8, bead_rows[by].high_mask, bead_rows[by].high_colours);
}

void draw_bead(std::uint16_t left, std::uint16_t top) {
    std::uint8_t* const pixels = double_buffer.block;
    const std::uint32_t first = left + std::uint32_t{top} * pc::screen_width;
    if (first + (cell_size - 1) * pc::screen_width <= pc::window_bytes - cell_size) {
        // The whole bead inside the window, as every bead of the banner is:
        // its rows unrolled, their masks and colours constants in the code.
#pragma GCC unroll 10
        for (std::uint16_t by = 0; by < cell_size; ++by) blend_bead_row(pixels + first + by * pc::screen_width, by);
        return;
    }
    for (std::uint16_t by = 0; by < cell_size; ++by) {
        const std::uint16_t start = static_cast<std::uint16_t>(left + (top + by) * pc::screen_width);
        if (start <= pc::window_bytes - cell_size) {
            blend_bead_row(pixels + start, by);
            continue;
        }
        // A row that runs past the end of the 64 KiB window continues at its start.
        for (std::uint16_t bx = 0; bx < cell_size; ++bx)
            if (const std::uint8_t shade = bead[by][bx]; shade != 0)
                pixels[static_cast<std::uint16_t>(start + bx)] = static_cast<std::uint8_t>(shade + shade_base);
    }
}

}  // namespace

BannerRamp save_banner_ramp() {
    BannerRamp ramp{};
    for (std::uint8_t i = 0; i < banner_ramp_size; ++i) get_dac_entry(banner_ramp_first + i, &ramp[i]);
    return ramp;
}

void write_banner_ramp(const BannerRamp& ramp) {
    for (std::uint8_t i = 0; i < banner_ramp_size; ++i) set_dac_entry(banner_ramp_first + shade_base + i, &ramp[i]);
}

void draw_bead_banner(std::uint8_t block, std::uint16_t top) {
    // Every cell takes its two draws, bead or not, so the jitter sequence does
    // not depend on the text; taken all at once, they are the same draws.
    std::array<std::uint16_t, 2 * block_cells> draws;
    next_randoms(draws);
    for (std::uint16_t r = 0; r < text_rows; ++r) {
        for (std::uint16_t c = 0; c < text_columns; ++c) {
            const std::size_t cell = std::size_t{r} * text_columns + c;
            const std::uint16_t jx = draws[2 * cell] % 4;
            const std::uint16_t jy = draws[2 * cell + 1] % 4;
            if (holds_bead(block, r, c))
                draw_bead(static_cast<std::uint16_t>(c * cell_size + jx),
                          static_cast<std::uint16_t>(r * cell_size + jy + top));
        }
    }
}

void bead_banner(std::uint8_t block, std::uint16_t top, std::uint16_t frames) {
    for (std::uint16_t frame = 0; frame < frames; ++frame) {
        if (key_waiting()) return;
        draw_bead_banner(block, top);
        wait_retrace();
        dbuf_present(double_buffer.block);
        wait_ticks(1);
    }
}

}  // namespace effects
