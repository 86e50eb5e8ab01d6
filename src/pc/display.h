#pragma once
// The seam between the virtual PC and its front ends. At the start of every
// vertical retrace the machine hands each attached display what the monitor
// has just shown.
#include <chrono>
#include <cstdint>
#include <span>

#include "pc/dac.h"
#include "pc/timeline.h"

namespace pc {

class Machine;

struct ScanOut {
    std::uint64_t retrace = 0;  // retraces since the machine booted
    Time time = 0;              // when this retrace began
    std::uint8_t mode = 0;      // 03h or 13h
    // Mode 13h: the 64,000 visible bytes of the graphics window.
    // Mode 03h: the 80x25 text page, character and attribute bytes.
    std::span<const std::uint8_t> memory;
    // The colour each pixel value shows: the DAC seen through the pixel mask.
    const Palette* palette = nullptr;
    // Text mode only: the cursor position.
    int cursor_column = 0;
    int cursor_row = 0;
    // Nothing has run since the retrace before this one was scanned out, so
    // the memory, colours, mode and cursor are what that one showed (a text
    // cursor's blink aside): a display can skip looking for a change.
    bool same_as_previous = false;
};

class Display {
public:
    virtual ~Display() = default;
    // Called once when the display is attached; a front end that feeds the
    // keyboard or asks the machine to stop keeps the machine from here.
    virtual void attached(Machine& machine) { (void)machine; }
    virtual void scan_out(const ScanOut& frame) = 0;
    // The program has ended with `status`; finish and close what was written.
    virtual void finish(int status) { (void)status; }
    // The program was stopped before it ended (a signal, a closed window):
    // leave nothing behind that claims to be complete.
    virtual void abandon() {}
};

// A live front end that people watch: on the real clock the machine sleeps
// through it, so that it can handle its events while the program waits.
class LiveDisplay : public Display {
public:
    // Block until `deadline`, or return early when an event needs the machine
    // (a key press, a request to stop).
    virtual void idle_until(std::chrono::steady_clock::time_point deadline) = 0;
};

}  // namespace pc
