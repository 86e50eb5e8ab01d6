#pragma once
// Tells whether a scan-out shows anything other than the one before it, so
// that front ends convert and write only pictures that changed.
#include <cstdint>
#include <vector>

#include "pc/display.h"

namespace host {

class FrameChange {
public:
    // True when `frame` differs from the previous one given (always for the first).
    bool changed(const pc::ScanOut& frame);

private:
    bool seen_ = false;
    std::uint8_t mode_ = 0;
    std::vector<std::uint8_t> memory_;
    pc::Palette palette_{};
    int cursor_column_ = 0, cursor_row_ = 0;
    bool cursor_lit_ = false;  // in text mode the blink alone is a change
};

}  // namespace host
