#include "effects/wobble.h"

#include <array>
#include <bit>
#include <cstring>

#include "pc/hardware_numbers.h"
#include "effects/line_copy.h"
#include "effects/sine_table.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace effects {

using namespace drowsmere;

namespace {

constexpr std::uint16_t frames_per_pass = 36;
constexpr std::uint16_t angle_step = 10;
constexpr std::uint16_t fixed_bend_angle = 180;

// Where each pixel of a row is fetched, relative to the row's own source
// offset: x plus the column's vertical shift in whole rows, wrapped to 16 bits.
using ColumnOffsets = std::array<std::uint16_t, pc::screen_width>;

ColumnOffsets column_offsets(std::uint16_t angle, WobbleFormula formula) {
    ColumnOffsets offsets;
    for (std::uint16_t x = 0; x < pc::screen_width; ++x) {
        int rows = 0;
        if (formula != WobbleFormula::rows) rows += sine_table[x + angle];
        if (formula == WobbleFormula::rows_columns_and_bend) rows += sine_table[x + fixed_bend_angle];
        offsets[x] = static_cast<std::uint16_t>(x + pc::screen_width * rows);
    }
    return offsets;
}

// The source offset of pixel (0, y): the row moved sideways by its sine.
std::uint16_t row_source(std::uint16_t y, std::uint16_t angle) {
    return static_cast<std::uint16_t>(y * pc::screen_width + sine_table[y + angle]);
}

// One row of the source window from offset `from` on, continuing at offset 0
// past the window's end.
void copy_row(std::uint8_t* to, const std::uint8_t* source, std::uint16_t from) {
    const std::uint32_t before_end = pc::window_bytes - from;
    if (before_end >= pc::screen_width) {
        copy_line(to, source + from);
        return;
    }
    std::memcpy(to, source + from, before_end);
    std::memcpy(to + before_end, source, pc::screen_width - before_end);
}

// A row-only frame: every row is one shifted run of the source.
void shift_rows(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle) {
    for (std::uint16_t y = 0; y < pc::screen_height; ++y) copy_row(destination + y * pc::screen_width, source, row_source(y, angle));
}

// Where fetched pixel k of eight goes in the word that stores them: its byte
// at the k-th lowest address.
constexpr unsigned byte_shift(unsigned k) { return std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k; }

// A frame that moves columns too: a fetch per pixel. The offsets of a row are
// worked out together first, and eight fetched pixels go out in one store.
void gather_rows(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle,
                 const ColumnOffsets& columns) {
    for (std::uint16_t y = 0; y < pc::screen_height; ++y) {
        const std::uint16_t base = row_source(y, angle);
        std::array<std::uint16_t, pc::screen_width> from;
        for (std::uint16_t x = 0; x < pc::screen_width; ++x) from[x] = static_cast<std::uint16_t>(base + columns[x]);
        std::uint8_t* const out = destination + y * pc::screen_width;
        for (std::uint16_t x = 0; x < pc::screen_width; x += 8) {
            std::uint64_t eight = 0;
#pragma GCC unroll 8
            for (unsigned k = 0; k < 8; ++k) eight |= std::uint64_t{source[from[x + k]]} << byte_shift(k);
            std::memcpy(out + x, &eight, 8);
        }
    }
}

// A destination inside the source's window reads the frame's own earlier
// writes, so it goes pixel by pixel in screen order, as the effect always has.
void gather_in_screen_order(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle,
                            const ColumnOffsets& columns, bool skip_first_pixel) {
    for (std::uint16_t y = 0; y < pc::screen_height; ++y) {
        const std::uint16_t base = row_source(y, angle);
        std::uint8_t* const out = destination + y * pc::screen_width;
        for (std::uint16_t x = (skip_first_pixel && y == 0) ? 1 : 0; x < pc::screen_width; ++x)
            out[x] = source[static_cast<std::uint16_t>(base + columns[x])];
    }
}

bool windows_overlap(const std::uint8_t* a, const std::uint8_t* b) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return (pa > pb ? pa - pb : pb - pa) < pc::window_bytes;
}

}  // namespace

void wobble_frame(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle, WobbleFormula formula,
                  bool skip_first_pixel) {
    if (windows_overlap(destination, source)) {
        gather_in_screen_order(destination, source, angle, column_offsets(angle, formula), skip_first_pixel);
        return;
    }
    // With separate windows no fetch can see a write, so the skipped pixel
    // can simply be put back afterwards.
    const std::uint8_t first_pixel = destination[0];
    if (formula == WobbleFormula::rows)
        shift_rows(destination, source, angle);
    else
        gather_rows(destination, source, angle, column_offsets(angle, formula));
    if (skip_first_pixel) destination[0] = first_pixel;
}

void wobble(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t passes, std::uint8_t mode) {
    std::uint8_t phase = 0;
    for (std::uint16_t pass = 0; pass < passes; ++pass) {
        phase = static_cast<std::uint8_t>(phase + 2);
        for (std::uint16_t frame = 0; frame < frames_per_pass; ++frame) {
            // A waiting key ends this pass; the next pass stops at its first frame too.
            if (key_waiting()) break;
            // The phase is tested at every pixel, but it can only wrap at the
            // first pixel of a pass's first frame; that pixel is left alone and
            // the rest of the pass sees phase 0.
            const bool wraps = phase >= 8;
            if (wraps) phase = 0;
            WobbleFormula formula = WobbleFormula::rows;
            if (mode != 0) formula = phase < 4 ? WobbleFormula::rows_columns_and_bend : WobbleFormula::rows_and_columns;
            wobble_frame(destination, source, static_cast<std::uint16_t>(frame * angle_step), formula, wraps);
            wait_retrace();
            dbuf_present(destination);
        }
    }
}

}  // namespace effects
