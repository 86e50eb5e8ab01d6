// Each effect's drawing for one frame, next to the present that follows it.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "effects/bead_banner.h"
#include "effects/brighten_fade.h"
#include "effects/checkerboard.h"
#include "effects/sine_table.h"
#include "effects/stretch_reveal.h"
#include "effects/wobble.h"
#include "show/picture_stage.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

using namespace drowsmere;
using namespace effects;

namespace {

using bench::measure_in_presents;

// The yardstick measured against itself: frame and present are the same call here, so "presents"
// should come out near 1, and its distance from 1 shows the noise in the other ratios.
void BM_Present(benchmark::State& state) {
    // double_buffer.block is read at each call, not when the lambda is made; measure_in_presents
    // allocates the buffer through ensure_machine before the first call.
    measure_in_presents(state, [] { dbuf_present(double_buffer.block); });
}
BENCHMARK(BM_Present);

void BM_WobbleFrame(benchmark::State& state) {
    // Built ahead of the timed loop, so the table's cost stays out of the frame's.
    build_sine_table();
    const auto formula = static_cast<WobbleFormula>(state.range(0));
    std::uint16_t angle = 0;
    measure_in_presents(state, [&] {
        wobble_frame(screen, double_buffer.block, angle, formula, false);
        // Steps 0, 10, ... 350 and back to 0, 36 frames a turn. The angle is captured by
        // reference, so it runs on from the benchmark loop into the batches behind the ratio.
        angle = static_cast<std::uint16_t>(angle == 350 ? 0 : angle + 10);
    });
}
BENCHMARK(BM_WobbleFrame)
    ->ArgName("formula")
    ->Arg(static_cast<int>(WobbleFormula::rows))
    ->Arg(static_cast<int>(WobbleFormula::rows_columns_and_bend))
    ->Arg(static_cast<int>(WobbleFormula::rows_and_columns));

void BM_BeadBannerDraw(benchmark::State& state) {
    measure_in_presents(state, [] { draw_bead_banner(0, 140); });
}
BENCHMARK(BM_BeadBannerDraw);

// Nothing is reset between calls: each step starts from whatever the one before left.
void BM_BrightenStep(benchmark::State& state) { measure_in_presents(state, brighten_top_step); }
BENCHMARK(BM_BrightenStep);

void BM_FadeStep(benchmark::State& state) { measure_in_presents(state, fade_down_step); }
BENCHMARK(BM_FadeStep);

void BM_StretchRevealFrame(benchmark::State& state) {
    const auto n = static_cast<std::uint16_t>(state.range(0));
    // The same n is drawn on every call, so the result is the cost of that one frame, not of a
    // whole reveal.
    measure_in_presents(state, [n] { stretch_reveal_frame(n); });
}
BENCHMARK(BM_StretchRevealFrame)->ArgName("n")->Arg(198)->Arg(101);

void BM_Checkerboard(benchmark::State& state) {
    measure_in_presents(state, [] { checkerboard(double_buffer.block, 255, 254); });
}
BENCHMARK(BM_Checkerboard);

// The show's first stage: the picture file read through DOS and decoded.
void BM_LoadPicture(benchmark::State& state) {
    measure_in_presents(state, [] { load_picture_into(show::picture_file_name, double_buffer.block); });
}
// The unit changes only the reported times; "presents" is a ratio and has none.
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMicrosecond);

void BM_SineTable(benchmark::State& state) { measure_in_presents(state, build_sine_table); }
BENCHMARK(BM_SineTable);

}  // namespace
