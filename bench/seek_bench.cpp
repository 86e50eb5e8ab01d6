// What going back and forth in a paused run costs: the run is played again
// from its start on a fresh machine, on the held real clock, up to the
// retrace sought. Each iteration is one seek, from the request to the run
// holding at the retrace asked for, as a paused window's key makes it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <thread>

#include "effects/scratch_buffer.h"
#include "pc/guest_globals.h"
#include "pc/machine.h"
#include "run/rewindable_run.h"
#include "show/show.h"
#include "ten_minute_program.h"
#include "toolkit/frame_buffer.h"

using namespace drowsmere;

namespace {

int the_show() { show::main(); }

const ProgramInfo show_program{"drowsmere", "bench", "Drowsmere", the_show};
const ProgramInfo long_program{"ten-minutes", "bench", "Ten minutes", bench::ten_minute_program};

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The viewer: pauses at the first picture, then at each hold asks for the
// next seek while the benchmark runs, and stops the run when it is done.
class Seeker final : public pc::LiveDisplay {
public:
    Seeker(benchmark::State& state, std::function<std::uint64_t()> next) : state_(state), next_(std::move(next)) {}
    void attached(pc::Machine& machine) override { machine_ = &machine; }
    void scan_out(const pc::ScanOut& frame) override {
        if (frame.retrace == 1 && !machine_->real_clock()->held()) machine_->real_clock()->hold();
    }
    void idle_until(std::chrono::steady_clock::time_point deadline) override {
        if (!machine_->real_clock()->held()) return std::this_thread::sleep_until(deadline);
        if (asked_) {
            worst_cpu_ms = std::max(worst_cpu_ms, thread_cpu_ms() - asked_at_cpu_ms_);
            if (machine_->retraces_shown() != target_) state_.SkipWithError("the seek held elsewhere");
        }
        if (state_.KeepRunning()) {
            target_ = next_();
            asked_ = true;
            asked_at_cpu_ms_ = thread_cpu_ms();
            machine_->request_rewind(target_);
        } else {
            pc::request_stop(0);
        }
    }
    double worst_cpu_ms = 0;

private:
    benchmark::State& state_;
    std::function<std::uint64_t()> next_;
    pc::Machine* machine_ = nullptr;
    std::uint64_t target_ = 0;
    bool asked_ = false;
    double asked_at_cpu_ms_ = 0;
};

// Runs `program` paused, seeking as `next` says, once per iteration.
double seek_in(benchmark::State& state, const ProgramInfo& program, std::function<std::uint64_t()> next) {
    // The other benchmarks' machine keeps its frame buffers.
    const FrameBuffer saved_double = double_buffer;
    const FrameBuffer saved_scratch = effects::scratch_buffer;
    pc::reload_guest_globals();
    Seeker seeker(state, std::move(next));
    {
        const pc::StopRequestScope stop_scope;
        run::RewindableRunSetup setup;
        setup.config.real_time = true;
        setup.config.current_directory = DROWSMERE_ASSETS_DIR;
        setup.prepare = [&](pc::Machine& machine) {
            machine.set_console_sink([](std::string_view) {});
            machine.set_live_display(&seeker);
        };
        setup.displays = {&seeker};
        run::RewindableRun run(std::move(setup));
        try {
            run.run(program);
            state.SkipWithError("the program ended before the seeks did");
        } catch (const pc::ProgramStopped&) {
        }
    }
    pc::reload_guest_globals();
    double_buffer = saved_double;
    effects::scratch_buffer = saved_scratch;
    return seeker.worst_cpu_ms;
}

// The retrace the show's last picture comes at, on the virtual clock.
std::uint64_t show_end_retrace() {
    struct Last final : pc::Display {
        void scan_out(const pc::ScanOut& frame) override { retrace = frame.retrace; }
        std::uint64_t retrace = 0;
    } last;
    const FrameBuffer saved_double = double_buffer;
    const FrameBuffer saved_scratch = effects::scratch_buffer;
    pc::reload_guest_globals();
    run::RewindableRunSetup setup;
    setup.config.current_directory = DROWSMERE_ASSETS_DIR;
    setup.prepare = [](pc::Machine& machine) { machine.set_console_sink([](std::string_view) {}); };
    setup.displays = {&last};
    {
        run::RewindableRun run(std::move(setup));
        run.run(show_program);
    }
    pc::reload_guest_globals();
    double_buffer = saved_double;
    effects::scratch_buffer = saved_scratch;
    return last.retrace;
}

void BM_SeekAnywhereInTheShow(benchmark::State& state) {
    static const std::uint64_t end = show_end_retrace();
    std::uint32_t random = 12345;
    const double worst = seek_in(state, show_program, [&] {
        random = random * 1'103'515'245u + 12'345u;
        return 1 + (random >> 8) % end;
    });
    state.counters["worst_cpu_ms"] = worst;
    state.counters["show_retraces"] = static_cast<double>(end);
}
BENCHMARK(BM_SeekAnywhereInTheShow)->Unit(benchmark::kMillisecond);

void BM_StepBackAtTheShowsEnd(benchmark::State& state) {
    static const std::uint64_t end = show_end_retrace();
    const double worst = seek_in(state, show_program, [] { return end - 1; });
    state.counters["worst_cpu_ms"] = worst;
}
BENCHMARK(BM_StepBackAtTheShowsEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeekToTheEndOfATenMinuteProgram(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    const double worst = seek_in(state, long_program, [] { return bench::ten_minute_retraces - 1; });
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double minutes = static_cast<double>(bench::ten_minute_retraces) / (70.086 * 60.0);
    state.counters["worst_cpu_ms"] = worst;
    // Replay is linear in the time replayed: its cost per minute of the show.
    state.counters["ms_per_replayed_minute"] = ms / static_cast<double>(state.iterations()) / minutes;
}
BENCHMARK(BM_SeekToTheEndOfATenMinuteProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
