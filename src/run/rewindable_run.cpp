#include "run/rewindable_run.h"

#include <algorithm>
#include <string_view>

#include "pc/guest_globals.h"
#include "run/run_to_end.h"

namespace run {

RewindableRun::RewindableRun(RewindableRunSetup setup) : setup_(std::move(setup)), gate_(setup_.displays) {
    setup_.earliest_retrace = std::max<std::uint64_t>(setup_.earliest_retrace, 1);
    start_machine();
}

RewindableRun::~RewindableRun() {
    boot_.reset();
    machine_.reset();
}

void RewindableRun::start_machine() {
    boot_.reset();
    machine_.reset();
    machine_ = std::make_unique<pc::Machine>(setup_.config);
    pc::Machine& machine = *machine_;
    if (setup_.prepare) setup_.prepare(machine);
    // A run shown to no one keeps the machine's way of running with no displays.
    if (!setup_.displays.empty()) machine.attach(gate_);
    // Played again, the program prints again what it printed the first
    // time: only what goes beyond all the run has printed is let through.
    machine.set_console_sink([this, sink = machine.console_sink(), printed = std::uint64_t{0}](std::string_view text) mutable {
        const std::uint64_t seen = printed < printed_ ? std::min<std::uint64_t>(printed_ - printed, text.size()) : 0;
        printed += text.size();
        printed_ = std::max(printed_, printed);
        if (seen < text.size() && sink) sink(text.substr(seen));
    });
    machine.keyboard().replay(setup_.keys);
    boot_.emplace(machine);
}

void RewindableRun::go_back(std::uint64_t retrace) {
    // A stop asked for meanwhile wins: the run ends, not goes back.
    machine_->cancel_rewind();
    machine_->check_stop();
    const pc::Keyboard& old_keys = machine_->keyboard();
    pc::KeyLog keys = old_keys.log();
    const pc::KeyLog pending = old_keys.pending();
    keys.events.insert(keys.events.end(), pending.events.begin(), pending.events.end());
    setup_.keys = std::move(keys);
    gate_.seek(std::max(retrace, setup_.earliest_retrace));
    ++rewinds_;
    boot_.reset();
    machine_.reset();
    pc::reload_guest_globals();
    start_machine();
    machine_->keyboard().type_over_at_next_live_key();
}

int RewindableRun::run(const drowsmere::ProgramInfo& program) {
    for (;;) {
        try {
            return run_to_end(*machine_, program);
        } catch (const pc::ProgramRewound& rewind) {
            go_back(rewind.retrace);
        }
    }
}

}  // namespace run
