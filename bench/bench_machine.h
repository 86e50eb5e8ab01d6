#pragma once
// What the benchmarks share: a virtual PC that stays current for the whole
// run, with both frame buffers allocated and the picture in double_buffer,
// and a way to set a frame's cost against that of one present.
#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

// Boots the shared machine on first use.
void ensure_machine();

// Times `frame` for Google Benchmark and adds the counter "presents": the
// frame's cost in 64,000-byte presents, both timed alike in the same run.
void measure_in_presents(benchmark::State& state, const std::function<void()>& frame);

}  // namespace bench
