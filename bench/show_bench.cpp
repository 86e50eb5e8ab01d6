// The whole show on the virtual clock with no front end attached: how much
// faster than it plays does it compute?
#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>

#include "pc/machine.h"
#include "pc/timeline.h"
#include "effects/scratch_buffer.h"
#include "show/show.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"

using namespace drowsmere;
using namespace effects;
using namespace show;

namespace {

void BM_WholeShow(benchmark::State& state) {
    // The show allocates both frame buffers on its own machine; the shared
    // machine of the other benchmarks gets its own back afterwards.
    const FrameBuffer saved_double = double_buffer;
    const FrameBuffer saved_scratch = scratch_buffer;
    pc::MachineConfig config;
    config.current_directory = DROWSMERE_ASSETS_DIR;
    double show_seconds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pc::Machine machine(config);
        machine.set_console_sink([](std::string_view) {});
        pc::Boot boot(machine);
        random_state = 1;
        try {
            show::main();
        } catch (const pc::ProgramExit&) {
        }
        show_seconds = pc::timeline::to_seconds(machine.now());
    }
    const double computing_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double_buffer = saved_double;
    scratch_buffer = saved_scratch;
    state.counters["show_s"] = show_seconds;
    // How many times faster than it plays.
    state.counters["x_real_time"] = show_seconds * static_cast<double>(state.iterations()) / computing_seconds;
}
BENCHMARK(BM_WholeShow)->Unit(benchmark::kMillisecond);

}  // namespace
