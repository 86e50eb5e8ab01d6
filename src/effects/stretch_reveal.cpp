#include "effects/stretch_reveal.h"

#include <cstring>

#include "pc/hardware_numbers.h"
#include "effects/line_copy.h"
#include "effects/scratch_buffer.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace effects {

using namespace drowsmere;

namespace {

constexpr std::uint16_t first_line = 198;
constexpr std::uint16_t stop_line = 100;

}  // namespace

void scratch_copy_dbuf() { std::memcpy(scratch_buffer.block, double_buffer.block, pc::screen_bytes); }

void stretch_reveal_frame(std::uint16_t n) {
    // Line n + 1 must be a line of the image; no other frame exists.
    if (n < 1 || n > first_line) return;
    const std::uint8_t* const line_n = scratch_buffer.block + n * pc::screen_width;
    const std::uint8_t* const line_below = line_n + pc::screen_width;
    // The two-line copies run from row n up to row 1, each overwriting the
    // upper line of the one before; what survives is line n + 1 on rows n + 1
    // up to 2 and line n on row 1, so only those are written, in the same order.
    for (std::uint16_t m = n; m >= 1; --m) copy_line(double_buffer.block + (m + 1) * pc::screen_width, line_below);
    copy_line(double_buffer.block + pc::screen_width, line_n);
}

void stretch_reveal() {
    for (std::uint16_t n = first_line; n > stop_line; --n) {
        stretch_reveal_frame(n);
        wait_retrace();
        dbuf_present(double_buffer.block);
        wait_ticks(1);
        if (key_waiting()) return;
    }
}

}  // namespace effects
