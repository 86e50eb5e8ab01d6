#include "run/last_picture.h"

namespace run {

LastPicture::LastPicture(pc::Machine& machine) : machine_(machine) {
    // Before the first retrace the monitor shows the card as the machine
    // booted (retrace 0 is that moment): a program that leaves it so, as one
    // that ends at once with a message does, has shown nothing new.
    changed_since_seen(0);
    machine_.attach(*this);
}

LastPicture::~LastPicture() { machine_.detach(*this); }

bool LastPicture::screen_unseen() {
    // Seen as the last retrace shown, so that the blink is in the same phase
    // as there and only the program's own changes count.
    return changed_since_seen(machine_.retraces_shown());
}

bool LastPicture::changed_since_seen(std::uint64_t retrace) {
    const pc::Palette palette = machine_.video().dac().through_mask();
    return change_.changed(machine_.scan_out_now(retrace, palette));
}

}  // namespace run
