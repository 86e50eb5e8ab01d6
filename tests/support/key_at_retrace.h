#pragma once
// A front end that presses Enter as it is shown a given retrace, as the
// window does with what was typed while the machine waited.
#include <cstdint>

#include "pc/display.h"
#include "pc/hardware_numbers.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace testing_support {

class KeyAtRetrace final : public pc::Display {
public:
    explicit KeyAtRetrace(std::uint64_t retrace) : retrace_(retrace) {}
    void attached(pc::Machine& machine) override { machine_ = &machine; }
    void scan_out(const pc::ScanOut& shown) override {
        if (shown.retrace == retrace_) machine_->keyboard().press({pc::scan_enter, '\r'});
    }

private:
    std::uint64_t retrace_;
    pc::Machine* machine_ = nullptr;
};

}  // namespace testing_support
