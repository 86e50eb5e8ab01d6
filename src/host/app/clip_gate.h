#pragma once
// A clip of a run: the front ends see it from one retrace on and the run
// stops at another. Up to the first the machine runs as fast as it goes (the
// real clock is held, so it runs as on the virtual clock), the front ends told
// nothing; from there the real clock, if any, goes on from that moment.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pc/display.h"

namespace host {

class ClipGate final : public pc::Display {
public:
    ClipGate(std::vector<std::unique_ptr<pc::Display>>& displays, std::uint64_t first_retrace,
             std::optional<std::uint64_t> stop_retrace);

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    void finish(int status) override;
    void abandon() override;

    // Whether the run was stopped because the clip's end came.
    bool reached_stop() const { return reached_stop_; }

private:
    std::vector<std::unique_ptr<pc::Display>>& displays_;
    std::uint64_t first_retrace_;
    std::optional<std::uint64_t> stop_retrace_;
    pc::Machine* machine_ = nullptr;
    bool started_ = false;
    bool reached_stop_ = false;
};

}  // namespace host
