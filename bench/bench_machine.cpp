#include "bench_machine.h"

#include <algorithm>
#include <chrono>

#include "pc/machine.h"
#include "show/picture_stage.h"
#include "effects/scratch_buffer.h"
#include "toolkit/frame_buffer.h"

using namespace drowsmere;
using namespace effects;
using namespace show;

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

// Seconds a batch of `work` takes, per call.
template <typename Work>
double batch_seconds(Work work) {
    using clock = std::chrono::steady_clock;
    constexpr int batch = 20;
    const auto start = clock::now();
    for (int i = 0; i < batch; ++i) {
        work();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(clock::now() - start).count() / batch;
}

// The fastest of many short batches of each, taken in turns: the cost of the
// work itself, and both measured through the same spells of a busy machine.
double best_ratio(const std::function<void()>& frame) {
    constexpr int rounds = 30;
    double best_frame = 1e9, best_present = 1e9;
    for (int round = 0; round < rounds; ++round) {
        best_present = std::min(best_present, batch_seconds([] { dbuf_present(double_buffer.block); }));
        best_frame = std::min(best_frame, batch_seconds(frame));
    }
    return best_frame / best_present;
}

}  // namespace

void ensure_machine() { static SharedMachine shared; }

void measure_in_presents(benchmark::State& state, const std::function<void()>& frame) {
    ensure_machine();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    state.counters["presents"] = best_ratio(frame);
}

}  // namespace bench
