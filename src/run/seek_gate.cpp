#include "run/seek_gate.h"

#include "pc/machine.h"

namespace run {

void SeekGate::attached(pc::Machine& machine) {
    // Each display is attached to every machine that plays the run, so that
    // it feeds and watches the one running now.
    for (pc::Display* display : displays_) display->attached(machine);
    if (first_shown_ == 0) return;
    if (pc::RealClock* clock = machine.real_clock()) {
        clock->hold();
        clock->advance_held_to(pc::timeline::retrace_start(first_shown_));
    }
}

void SeekGate::scan_out(const pc::ScanOut& frame) {
    if (frame.retrace < first_shown_) return;
    for (pc::Display* display : displays_) display->scan_out(frame);
}

void SeekGate::finish(int status) {
    for (pc::Display* display : displays_) display->finish(status);
}

void SeekGate::abandon() {
    for (pc::Display* display : displays_) display->abandon();
}

}  // namespace run
