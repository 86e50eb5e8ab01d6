// Scheduling keystrokes, as --key-at given many times does before a run.
#include <benchmark/benchmark.h>

#include "pc/keyboard.h"

namespace {

// Keys given in time order and in reverse: the two ends of how a long list
// of --key-at may come.
void BM_ScheduleKeys(benchmark::State& state) {
    const auto count = static_cast<pc::Time>(state.range(0));
    const bool reversed = state.range(1) != 0;
    for (auto _ : state) {
        pc::Keyboard keyboard;
        for (pc::Time i = 0; i < count; ++i) keyboard.schedule(reversed ? count - i : i, {0x39, ' '});
        keyboard.deliver_due(count);
        benchmark::DoNotOptimize(keyboard.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScheduleKeys)->ArgNames({"keys", "reversed"})->Args({40'000, 0})->Args({40'000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
