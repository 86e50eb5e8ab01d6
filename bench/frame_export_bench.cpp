// The whole show exported as --frames does it, on the virtual clock, with
// the PNGs deflated by one thread against the standard number: the same
// files (a test holds them byte for byte), in how much less time?
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "effects/scratch_buffer.h"
#include "host/capture/frame_export.h"
#include "pc/machine.h"
#include "show/show.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"

using namespace drowsmere;

namespace {

void BM_FrameExport(benchmark::State& state) {
    const FrameBuffer saved_double = double_buffer;
    const FrameBuffer saved_scratch = effects::scratch_buffer;
    char folder_template[] = "/tmp/frame_export_bench.XXXXXX";
    if (!::mkdtemp(folder_template)) {
        state.SkipWithError("cannot make a folder to export into");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(folder_template) / "frames";
    pc::MachineConfig config;
    config.current_directory = DROWSMERE_ASSETS_DIR;
    std::uint64_t pictures = 0;
    std::error_code ignored;
    for (auto _ : state) {
        {
            pc::Machine machine(config);
            machine.set_console_sink([](std::string_view) {});
            host::FrameExport frames(folder, static_cast<int>(state.range(0)));
            machine.attach(frames);
            pc::Boot boot(machine);
            random_state = 1;
            try {
                show::main();
            } catch (const pc::ProgramExit&) {
            }
            frames.finish(0);
        }
        // Each run into an empty folder, as a first export is: retiring the
        // run before is not what is measured.
        state.PauseTiming();
        pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            pictures += entry.path().extension() == ".png";
        std::filesystem::remove_all(folder, ignored);
        state.ResumeTiming();
    }
    double_buffer = saved_double;
    effects::scratch_buffer = saved_scratch;
    std::filesystem::remove_all(folder_template, ignored);
    state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(BM_FrameExport)->ArgName("workers")->Arg(1)->Arg(host::FrameExport::standard_workers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
