#pragma once
// Watches what the machine scans out, so that at a program's end it can be
// told whether the screen as it stands was ever shown: a program that draws,
// prints or switches modes and returns before the next retrace would
// otherwise leave its last words in no picture.
#include <cstdint>

#include "monitor/frame_change.h"
#include "pc/machine.h"

namespace run {

// Attached for its lifetime, so that a run that ends by an exception leaves
// the machine with no display that has gone.
class LastPicture final : public pc::Display {
public:
    explicit LastPicture(pc::Machine& machine);
    ~LastPicture() override;
    LastPicture(const LastPicture&) = delete;
    LastPicture& operator=(const LastPicture&) = delete;

    void scan_out(const pc::ScanOut& frame) override { change_.changed(frame); }

    // True when the card now holds what the monitor has not shown since the
    // last scan-out, or since the machine booted: other memory, mode,
    // colours or cursor place. The cursor's blink is no
    // change of the program's and is not counted.
    bool screen_unseen();

private:
    // The card as it stands, scanned out as retrace `retrace`, against the last picture.
    bool changed_since_seen(std::uint64_t retrace);

    pc::Machine& machine_;
    host::FrameChange change_;
};

}  // namespace run
