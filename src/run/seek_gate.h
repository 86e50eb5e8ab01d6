#pragma once
// Between a machine that plays a run again and the run's displays: up to the
// retrace sought they are told nothing, and the real clock, held, lets the
// program run on at once to that retrace's start and stops it there, so
// that the displays see that retrace's picture first and the show waits
// there, paused, for the viewer.
#include <cstdint>
#include <vector>

#include "pc/display.h"

namespace run {

class SeekGate final : public pc::Display {
public:
    explicit SeekGate(std::vector<pc::Display*> displays) : displays_(std::move(displays)) {}

    // The next machine attached is held at `retrace` (on the virtual clock
    // it just runs through); none before it is shown.
    void seek(std::uint64_t retrace) { first_shown_ = retrace; }

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    void finish(int status) override;
    void abandon() override;

private:
    std::vector<pc::Display*> displays_;
    std::uint64_t first_shown_ = 0;
};

}  // namespace run
