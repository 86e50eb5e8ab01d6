#include "effects/stretch_reveal.h"

#include <cstring>

#include "show/scratch_buffer.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace {

constexpr std::size_t width = 320;
constexpr std::size_t image_bytes = 200 * width;
constexpr std::uint16_t first_line = 198;
constexpr std::uint16_t stop_line = 100;

}  // namespace

void scratch_copy_dbuf() { std::memcpy(scratch_buffer.block, double_buffer.block, image_bytes); }

void stretch_reveal_frame(std::uint16_t n) {
    const std::uint8_t* const lines = scratch_buffer.block + n * width;
    // Each copy writes two rows and the next one, a row higher, overwrites
    // the upper of them, so only the last copy's upper row survives.
    for (std::uint16_t m = n; m >= 1; --m) std::memcpy(double_buffer.block + m * width, lines, 2 * width);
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
