// The window's own scaling of a whole picture into its pixels, the work of
// each present on the direct path: mode 13h's 320x200 onto the 640x480 area
// of --scale 2 (and the 720x400 text page onto it), nearest against sharp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/window/window_nearest_scaler.h"
#include "host/window/window_sharp_scaler.h"

namespace {

host::IndexedImage busy_picture(int width, int height) {
    host::IndexedImage picture{width, height, {}, {}};
    std::uint32_t seed = 1;
    for (int i = 0; i < width * height; ++i) {
        seed = seed * 1103515245u + 12345u;
        picture.pixels.push_back(static_cast<std::uint8_t>(seed >> 16));
    }
    for (std::size_t i = 0; i < picture.palette.size(); ++i)
        picture.palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2)};
    return picture;
}

template <class Scaler>
void scale_whole_area(benchmark::State& state) {
    const int picture_width = static_cast<int>(state.range(0)), picture_height = static_cast<int>(state.range(1));
    constexpr int width = 640, height = 480, pitch = width * 4;
    const host::IndexedImage picture = busy_picture(picture_width, picture_height);
    Scaler scaler(picture_width, picture_height, width, height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * height);
    for (auto _ : state) {
        scaler.scale(picture, pixels.data(), pitch);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NearestScale(benchmark::State& state) { scale_whole_area<host::NearestScaler>(state); }
void BM_SharpScale(benchmark::State& state) { scale_whole_area<host::SharpScaler>(state); }

BENCHMARK(BM_NearestScale)->Args({320, 200})->Args({720, 400});
BENCHMARK(BM_SharpScale)->Args({320, 200})->Args({720, 400});

}  // namespace
