#include "bench_machine.h"

#include <algorithm>
#include <chrono>

#include "pc/machine.h"
#include "show/picture_stage.h"
#include "show/scratch_buffer.h"
#include "toolkit/frame_buffer.h"

namespace bench {
namespace {

struct SharedMachine {
    SharedMachine() : machine(config()), boot(machine) {
        dbuf_alloc(200);
        scratch_alloc(200);
        load_picture_into(picture_file_name, double_buffer.block);
    }
    static pc::MachineConfig config() {
        pc::MachineConfig c;
        c.current_directory = DROWSMERE_ASSETS_DIR;
        return c;
    }
    pc::Machine machine;
    pc::Boot boot;
};

// The fastest of many short batches: the cost of the work itself, with as
// little as possible of whatever else the machine was doing.
template <typename Work>
double best_batch_seconds(Work work) {
    using clock = std::chrono::steady_clock;
    constexpr int rounds = 30;
    constexpr int batch = 20;
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = clock::now();
        for (int i = 0; i < batch; ++i) {
            work();
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double>(clock::now() - start).count() / batch);
    }
    return best;
}

}  // namespace

void ensure_machine() { static SharedMachine shared; }

void measure_in_presents(benchmark::State& state, const std::function<void()>& frame) {
    ensure_machine();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    const double present = best_batch_seconds([] { dbuf_present(double_buffer.block); });
    state.counters["presents"] = best_batch_seconds(frame) / present;
}

}  // namespace bench
