#include "effects/wobble.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "pc/cache_line_bytes.h"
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

// The source window twice in a row. A fetch is a row's source offset plus a
// column's offset, both 16-bit; in the doubled window their plain sum lands on
// the byte the wrapped sum names, so a row needs no wrap per pixel.
class DoubledWindow {
public:
    explicit DoubledWindow(const std::uint8_t* window) : bytes_(pc::cache_line_bytes(2 * pc::window_bytes)) {
        std::memcpy(bytes_.get(), window, pc::window_bytes);
        std::memcpy(bytes_.get() + pc::window_bytes, window, pc::window_bytes);
    }
    const std::uint8_t* from(std::uint16_t offset) const { return bytes_.get() + offset; }

private:
    pc::CacheLineBytes bytes_;
};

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

// A frame whose columns all move by the same `column_shift` (0 for a row-only
// frame): every row is one shifted run of the source.
void shift_rows(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle,
                std::uint16_t column_shift) {
    for (std::uint16_t y = 0; y < pc::screen_height; ++y)
        copy_row(destination + y * pc::screen_width, source,
                 static_cast<std::uint16_t>(row_source(y, angle) + column_shift));
}

// The shift every column shares, if they all share one: the fetches of a
// row are then contiguous, as in a row-only frame.
std::optional<std::uint16_t> common_column_shift(const ColumnOffsets& columns) {
    const std::uint16_t shift = columns[0];
    for (std::uint16_t x = 1; x < pc::screen_width; ++x)
        if (static_cast<std::uint16_t>(columns[x] - x) != shift) return std::nullopt;
    return shift;
}

// Where fetched pixel k of eight goes in the word that stores them: its byte
// at the k-th lowest address.
constexpr unsigned byte_shift(unsigned k) { return std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k; }

// A frame that moves columns by different amounts: a fetch per pixel. Four
// rows go together so that each column's offset is read once for all of
// them, and eight fetched pixels of a row go out in one store.
constexpr std::uint16_t rows_together = 4;

void gather_rows(std::uint8_t* destination, const DoubledWindow& source, std::uint16_t angle,
                 const ColumnOffsets& columns) {
    static_assert(pc::screen_height % rows_together == 0 && pc::screen_width % 8 == 0);
    for (std::uint16_t y = 0; y < pc::screen_height; y += rows_together) {
        const std::uint8_t* sources[rows_together];
        for (std::uint16_t r = 0; r < rows_together; ++r)
            sources[r] = source.from(row_source(static_cast<std::uint16_t>(y + r), angle));
        std::uint8_t* const rows = destination + y * pc::screen_width;
        for (std::uint16_t x = 0; x < pc::screen_width; x += 8) {
            std::uint64_t eight[rows_together] = {};
#pragma GCC unroll 8
            for (unsigned k = 0; k < 8; ++k) {
                const std::uint16_t column = columns[x + k];
#pragma GCC unroll 4
                for (unsigned r = 0; r < rows_together; ++r)
                    eight[r] |= std::uint64_t{sources[r][column]} << byte_shift(k);
            }
            for (unsigned r = 0; r < rows_together; ++r) std::memcpy(rows + r * pc::screen_width + x, &eight[r], 8);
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

// One frame. `doubled`, when given, is a copy of `source` as it is now.
void draw_frame(std::uint8_t* destination, const std::uint8_t* source, const DoubledWindow* doubled,
                std::uint16_t angle, WobbleFormula formula, bool skip_first_pixel) {
    if (windows_overlap(destination, source)) {
        gather_in_screen_order(destination, source, angle, column_offsets(angle, formula), skip_first_pixel);
        return;
    }
    // With separate windows no fetch can see a write, so the skipped pixel
    // can simply be put back afterwards.
    const std::uint8_t first_pixel = destination[0];
    if (formula == WobbleFormula::rows) {
        shift_rows(destination, source, angle, 0);
    } else {
        const ColumnOffsets columns = column_offsets(angle, formula);
        if (const auto shift = common_column_shift(columns))
            shift_rows(destination, source, angle, *shift);
        else if (doubled)
            gather_rows(destination, *doubled, angle, columns);
        else
            gather_rows(destination, DoubledWindow(source), angle, columns);
    }
    if (skip_first_pixel) destination[0] = first_pixel;
}

WobbleFormula formula_for(std::uint8_t mode, std::uint8_t phase) {
    if (mode == 0) return WobbleFormula::rows;
    return phase < 4 ? WobbleFormula::rows_columns_and_bend : WobbleFormula::rows_and_columns;
}

std::uint8_t phase_after_wrap(std::uint8_t phase) { return phase >= 8 ? 0 : phase; }

// The phase the pass after one with `phase` draws with.
std::uint8_t next_pass_phase(std::uint8_t phase) {
    return phase_after_wrap(static_cast<std::uint8_t>(phase_after_wrap(phase) + 2));
}

// The pictures of one pass, kept while the pass after it draws them again:
// with a source that stays, a frame depends only on its formula and angle.
class PassFrames {
public:
    bool holds(WobbleFormula formula, std::uint16_t frame) const { return formula_ == formula && kept_[frame]; }

    void keep(WobbleFormula formula, std::uint16_t frame, const std::uint8_t* picture) {
        if (!pictures_) pictures_ = pc::cache_line_bytes(frames_per_pass * std::size_t{pc::screen_bytes});
        if (formula_ != formula) kept_.fill(false);
        formula_ = formula;
        std::memcpy(slot(frame), picture, pc::screen_bytes);
        kept_[frame] = true;
    }

    void put(std::uint16_t frame, std::uint8_t* destination) const {
        std::memcpy(destination, slot(frame), pc::screen_bytes);
    }

private:
    std::uint8_t* slot(std::uint16_t frame) const { return pictures_.get() + frame * std::size_t{pc::screen_bytes}; }

    pc::CacheLineBytes pictures_;
    std::optional<WobbleFormula> formula_;
    std::array<bool, frames_per_pass> kept_{};
};

}  // namespace

void wobble_frame(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle, WobbleFormula formula,
                  bool skip_first_pixel) {
    draw_frame(destination, source, nullptr, angle, formula, skip_first_pixel);
}

void wobble(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t passes, std::uint8_t mode) {
    // Between frames only the present writes memory, and it writes the
    // screen; a source clear of both the screen and the destination is the
    // same for every frame of the call, so one copy of it serves them all,
    // and a pass that repeats the last one's formula repeats its pictures.
    const bool source_stays = !windows_overlap(source, destination) && !windows_overlap(source, screen);
    std::optional<DoubledWindow> doubled;
    PassFrames kept;
    std::uint8_t phase = 0;
    for (std::uint16_t pass = 0; pass < passes; ++pass) {
        phase = static_cast<std::uint8_t>(phase + 2);
        // The next pass draws the same pictures when its formula is this one's.
        const bool next_pass_repeats =
            pass + 1 < passes && formula_for(mode, next_pass_phase(phase)) == formula_for(mode, phase_after_wrap(phase));
        for (std::uint16_t frame = 0; frame < frames_per_pass; ++frame) {
            // A waiting key ends this pass; the next pass stops at its first frame too.
            if (key_waiting()) break;
            // The phase is tested at every pixel, but it can only wrap at the
            // first pixel of a pass's first frame; that pixel is left alone and
            // the rest of the pass sees phase 0.
            const bool wraps = phase >= 8;
            if (wraps) phase = 0;
            const WobbleFormula formula = formula_for(mode, phase);
            const auto angle = static_cast<std::uint16_t>(frame * angle_step);
            // A wrapping frame keeps an old pixel, so it is neither kept nor reused.
            const bool reusable = source_stays && formula != WobbleFormula::rows && !wraps;
            if (reusable && kept.holds(formula, frame)) {
                kept.put(frame, destination);
            } else {
                if (source_stays && formula != WobbleFormula::rows && !doubled) doubled.emplace(source);
                draw_frame(destination, source, doubled ? &*doubled : nullptr, angle, formula, wraps);
                if (reusable && next_pass_repeats) kept.keep(formula, frame, destination);
            }
            wait_retrace();
            dbuf_present(destination);
        }
    }
}

}  // namespace effects
