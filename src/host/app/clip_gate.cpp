#include "host/app/clip_gate.h"

#include "pc/machine.h"

namespace host {

ClipGate::ClipGate(std::vector<std::unique_ptr<pc::Display>>& displays, std::uint64_t first_retrace,
                   std::optional<std::uint64_t> stop_retrace)
    : displays_(displays), first_retrace_(first_retrace), stop_retrace_(stop_retrace) {}

void ClipGate::attached(pc::Machine& machine) {
    machine_ = &machine;
    for (auto& display : displays_) display->attached(machine);
    // Held, the real clock lets the show run on at once up to the clip's
    // start, every moment in its order, as the virtual clock would.
    if (pc::RealClock* clock = machine.real_clock(); clock && first_retrace_ > 0) {
        clock->hold();
        clock->advance_held_to(pc::timeline::retrace_start(first_retrace_));
    }
}

void ClipGate::scan_out(const pc::ScanOut& frame) {
    if (stop_retrace_ && frame.retrace >= *stop_retrace_) {
        // Stopped the way a signal stops it, at the next platform call; the
        // caller knows from reached_stop() that this stop finishes the outputs.
        if (!reached_stop_) pc::request_stop(0);
        reached_stop_ = true;
        return;
    }
    if (frame.retrace < first_retrace_) return;
    if (!started_) {
        started_ = true;
        if (pc::RealClock* clock = machine_ ? machine_->real_clock() : nullptr) clock->release();
    }
    for (auto& display : displays_) display->scan_out(frame);
}

void ClipGate::finish(int status) {
    for (auto& display : displays_) display->finish(status);
}

void ClipGate::abandon() {
    for (auto& display : displays_) display->abandon();
}

}  // namespace host
