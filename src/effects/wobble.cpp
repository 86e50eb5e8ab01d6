#include "effects/wobble.h"

#include <array>
#include <cstring>

#include "effects/sine_table.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace {

constexpr std::uint16_t width = 320;
constexpr std::uint16_t height = 200;
constexpr std::uint32_t window_bytes = 65536;
constexpr std::uint16_t frames_per_pass = 36;
constexpr std::uint16_t angle_step = 10;
constexpr std::uint16_t fixed_bend_angle = 180;

// Source offsets of one row relative to the row's own start: x plus the
// column's vertical shift in whole rows, wrapped to 16 bits.
using ColumnOffsets = std::array<std::uint16_t, width>;

ColumnOffsets column_offsets(std::uint16_t angle, WobbleFormula formula) {
    ColumnOffsets offsets;
    for (std::uint16_t x = 0; x < width; ++x) {
        int rows = 0;
        if (formula != WobbleFormula::rows) rows += sine_table[x + angle];
        if (formula == WobbleFormula::rows_columns_and_bend) rows += sine_table[x + fixed_bend_angle];
        offsets[x] = static_cast<std::uint16_t>(x + width * rows);
    }
    return offsets;
}

std::uint16_t row_start(std::uint16_t y, std::uint16_t angle) {
    return static_cast<std::uint16_t>(y * width + sine_table[y + angle]);
}

// `count` bytes of the source window from offset `from` on, continuing at
// offset 0 past the window's end.
void copy_wrapped(std::uint8_t* to, const std::uint8_t* source, std::uint16_t from, std::uint16_t count) {
    const std::uint32_t before_end = window_bytes - from;
    if (count <= before_end) {
        std::memcpy(to, source + from, count);
        return;
    }
    std::memcpy(to, source + from, before_end);
    std::memcpy(to + before_end, source, count - before_end);
}

// Every row of a row-only frame is one run of the source, shifted as a whole.
void shift_rows(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle, bool skip_first_pixel) {
    for (std::uint16_t y = 0; y < height; ++y) {
        const std::uint16_t first = (skip_first_pixel && y == 0) ? 1 : 0;
        const std::uint16_t row = static_cast<std::uint16_t>(y * width);
        copy_wrapped(destination + row + first, source, static_cast<std::uint16_t>(row_start(y, angle) + first),
                     width - first);
    }
}

// Pixel by pixel in screen order, so that a destination that shares the
// source's window reads the frame's own earlier writes, as the original loop
// does.
void gather(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle, const ColumnOffsets& columns,
            bool skip_first_pixel) {
    for (std::uint16_t y = 0; y < height; ++y) {
        const std::uint16_t base = row_start(y, angle);
        std::uint8_t* out = destination + y * width;
        for (std::uint16_t x = (skip_first_pixel && y == 0) ? 1 : 0; x < width; ++x)
            out[x] = source[static_cast<std::uint16_t>(base + columns[x])];
    }
}

bool windows_overlap(const std::uint8_t* a, const std::uint8_t* b) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return (pa > pb ? pa - pb : pb - pa) < window_bytes;
}

}  // namespace

void wobble_frame(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle, WobbleFormula formula,
                  bool skip_first_pixel) {
    if (formula == WobbleFormula::rows && !windows_overlap(destination, source))
        shift_rows(destination, source, angle, skip_first_pixel);
    else
        gather(destination, source, angle, column_offsets(angle, formula), skip_first_pixel);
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
