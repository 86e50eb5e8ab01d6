#include "host/app/follower_process.h"

#include <sys/resource.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/app/clip_gate.h"
#include "host/app/failure_line.h"
#include "host/app/front_ends.h"
#include "host/base/exit_status.h"
#include "pc/guest_globals.h"
#include "pc/machine.h"
#include "run/run_to_end.h"

namespace host {
namespace {

// A cut at or before the retrace the follower has shown: it starts over.
struct StartOver {};
// The live run went away without an end: its files are not to be written.
struct LiveRunGone {};

using Steady = std::chrono::steady_clock;
constexpr auto report_every = std::chrono::milliseconds(100);

// What the live run has said so far; kept from one start to the next.
class LiveKeys {
public:
    explicit LiveKeys(FollowerLink& link) : link_(link) {}

    const std::vector<pc::KeyEvent>& events() const { return events_; }

    // Takes in what has arrived, without waiting. `shown`: the last retrace
    // the present machine has shown (its keys are in use), if any.
    void take_arrived(std::optional<std::uint64_t> shown) {
        while (std::optional<FollowerMessage> message = link_.receive()) apply(*message, shown);
        if (link_.closed() && !end_) throw LiveRunGone{};
    }

    // Waits until every key up to `retrace` is known.
    void await(std::uint64_t retrace, std::optional<std::uint64_t> shown, pc::Machine& machine) {
        take_arrived(shown);
        if (known(retrace)) return;
        if (shown) report(*shown, true);
        while (!known(retrace)) wait_and_take(shown, machine);
    }

    // Waits for the live run's end; returns its status.
    int await_end(std::optional<std::uint64_t> shown, pc::Machine& machine) {
        take_arrived(shown);
        if (shown && !end_) report(*shown, true);
        while (!end_) wait_and_take(shown, machine);
        return *end_;
    }

    // Tells the live run how far the follower has got, now and then.
    void report(std::uint64_t shown, bool now = false) {
        const Steady::time_point at = Steady::now();
        if (!now && at < next_report_) return;
        // A report that cannot go at once is not worth holding: the next says more.
        if (!link_.all_sent()) return;
        next_report_ = at + report_every;
        link_.send({FollowerMessage::Kind::reached, shown, {}, {}});
    }

private:
    bool known(std::uint64_t retrace) const { return end_ || (known_ && *known_ >= retrace); }

    void wait_and_take(std::optional<std::uint64_t> shown, pc::Machine& machine) {
        if (!link_.wait(-1)) machine.check_stop();
        link_.flush();
        take_arrived(shown);
    }

    void apply(const FollowerMessage& message, std::optional<std::uint64_t> shown) {
        using Kind = FollowerMessage::Kind;
        switch (message.kind) {
            case Kind::key: events_.push_back(message.key); break;
            case Kind::through: known_ = message.value; break;
            case Kind::end: end_ = static_cast<int>(message.value); break;
            case Kind::cut: {
                const std::uint64_t cut = message.value;
                std::erase_if(events_, [cut](const pc::KeyEvent& event) { return event.retrace >= cut; });
                if (known_ && *known_ >= cut) known_ = cut == 0 ? std::nullopt : std::optional(cut - 1);
                if (shown && *shown >= cut) throw StartOver{};
                break;
            }
            default: break;
        }
    }

    FollowerLink& link_;
    std::vector<pc::KeyEvent> events_;  // in the order they happened, retraces never going back
    std::optional<std::uint64_t> known_;
    std::optional<int> end_;
    Steady::time_point next_report_{};
};

// Attached first: every retrace waits here for the keys up to it, which then
// reach the machine's keyboard at their retraces.
class KeyGate final : public pc::Display {
public:
    explicit KeyGate(LiveKeys& keys) : keys_(keys) {}

    void attached(pc::Machine& machine) override { machine_ = &machine; }

    // Before the program runs: the keys of the moment of boot.
    void start() {
        keys_.await(0, std::nullopt, *machine_);
        shown_ = 0;
        schedule_through(0);
    }

    void scan_out(const pc::ScanOut& frame) override {
        keys_.await(frame.retrace, shown_, *machine_);
        shown_ = frame.retrace;
        schedule_through(frame.retrace);
        keys_.report(frame.retrace);
    }

    // The program has ended here; its files are finished only once the live
    // run has ended too (a rewind there may still start this run over).
    void finish(int) override { keys_.await_end(shown_, *machine_); }

private:
    void schedule_through(std::uint64_t retrace) {
        const std::vector<pc::KeyEvent>& events = keys_.events();
        pc::KeyLog due;
        for (; next_ < events.size() && events[next_].retrace <= retrace; ++next_) due.events.push_back(events[next_]);
        machine_->keyboard().replay(due);
    }

    LiveKeys& keys_;
    pc::Machine* machine_ = nullptr;
    std::optional<std::uint64_t> shown_;
    std::size_t next_ = 0;  // the first key not yet given to the machine
};

using Outputs = std::vector<std::unique_ptr<pc::Display>>;

Outputs make_outputs(const FollowedRun& run) {
    Outputs outputs = make_file_outputs(run.options, run.program.name, true);
    if (run.extra_output) outputs.insert(outputs.begin(), run.extra_output());
    return outputs;
}

// One run of the program with the keys so far; returns its status once the
// outputs are finished.
int run_once(const FollowedRun& run, LiveKeys& keys, Outputs& outputs) {
    const Options& options = run.options;
    pc::MachineConfig config;
    config.conventional_memory = options.memory_kib * 1024;
    config.tick_start = options.tick_start;
    config.current_directory = options.dos_dir;
    pc::Machine machine(config);
    machine.set_console_sink([](std::string_view) {});
    if (run.data_folder) machine.files().add_fallback_folder(*run.data_folder);
    KeyGate gate(keys);
    machine.attach(gate);
    std::optional<ClipGate> clip;
    if (options.start_retrace || options.stop_retrace) {
        clip.emplace(outputs, options.start_retrace.value_or(0), options.stop_retrace);
        machine.attach(*clip);
    } else {
        for (auto& output : outputs) machine.attach(*output);
    }
    pc::Boot boot(machine);
    gate.start();
    try {
        return run::run_to_end(machine, run.program);
    } catch (const pc::ProgramStopped& stopped) {
        if (!clip || !clip->reached_stop() || stopped.status != 0) throw;
        // The clip's end: every output finished whole, as at an end.
        pc::clear_stop_request();
        for (pc::Display* display : machine.displays()) display->finish(0);
        return 0;
    }
}

[[noreturn]] void leave(FollowerLink& link, int status) {
    while (!link.flush()) link.wait(-1);
    std::fflush(nullptr);
    _exit(status);
}

void abandon_all(Outputs& outputs) {
    for (auto& output : outputs) output->abandon();
    outputs.clear();
}

extern "C" void on_follower_stop_signal(int signal) { pc::request_stop(status_interrupted_base + signal); }

// Whatever the process had: a stop (the live run's, or a signal of the
// user's) must end the follower through its outputs' abandon, never half-way.
void stop_on_signals() {
    struct sigaction action {};
    action.sa_handler = on_follower_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for the live run's word wakes at once
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM})
        sigaction(signal, &action, nullptr);
}

}  // namespace

void follow_live_run(const FollowedRun& run, FollowerLink link) {
    stop_on_signals();
    // The show people watch comes first; the files take what it leaves.
    ::setpriority(PRIO_PROCESS, 0, 10);
    LiveKeys keys(link);
    bool ready_said = false;
    Outputs outputs;
    for (;;) {
        try {
            pc::reload_guest_globals();
            outputs = make_outputs(run);
            if (!ready_said) link.send({FollowerMessage::Kind::ready, 0, {}, {}});
            ready_said = true;
            const int status = run_once(run, keys, outputs);
            outputs.clear();
            link.send({FollowerMessage::Kind::done, static_cast<std::uint64_t>(status), {}, {}});
            leave(link, 0);
        } catch (const StartOver&) {
            abandon_all(outputs);
        } catch (const LiveRunGone&) {
            abandon_all(outputs);
            _exit(0);
        } catch (const pc::ProgramStopped& stopped) {
            // A signal: the live run says what it cost.
            abandon_all(outputs);
            _exit(stopped.status);
        } catch (const std::exception& error) {
            abandon_all(outputs);
            link.send({FollowerMessage::Kind::failed, 0, {}, describe_failure(error)});
            leave(link, status_front_end);
        }
    }
}

}  // namespace host
