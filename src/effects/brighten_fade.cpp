#include "effects/brighten_fade.h"

#include <cstdint>
#include <span>

#include "pc/hardware_numbers.h"
#include "effects/wide_vectors.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace effects {

using namespace drowsmere;

namespace {

constexpr std::size_t brightened_rows = 140;
constexpr std::size_t faded_rows = 200;
constexpr std::uint16_t frames = 32;
constexpr std::uint8_t fade_step = 10;

std::span<std::uint8_t> top_rows(std::size_t rows) { return {double_buffer.block, rows * pc::screen_width}; }

// No retrace wait: the present may tear, as it always did.
template <typename Step>
void run_frames(Step step) {
    for (std::uint16_t frame = 0; frame < frames; ++frame) {
        if (key_waiting()) return;
        step();
        dbuf_present(double_buffer.block);
        wait_ticks(1);
    }
}

}  // namespace

// Every byte is stored, changed or not, so that the loops compile to vector code.
DROWSMERE_WIDE_VECTORS void brighten_top_step() {
    for (std::uint8_t& p : top_rows(brightened_rows)) p = static_cast<std::uint8_t>(p < 255 ? p + 1 : p);
}

DROWSMERE_WIDE_VECTORS void fade_down_step() {
    for (std::uint8_t& p : top_rows(faded_rows)) p = static_cast<std::uint8_t>(p > fade_step ? p - fade_step : p);
}

void brighten_top() { run_frames(brighten_top_step); }

void fade_down() { run_frames(fade_down_step); }

}  // namespace effects
