#include "run/last_picture.h"

namespace run {

LastPicture::LastPicture(pc::Machine& machine) : machine_(machine) {
    // Before the first retrace the monitor shows the card as the machine
    // booted (retrace 0 is that moment): a program that leaves it so, as one
    // that ends at once with a message does, has shown nothing new.
    const pc::Palette palette = machine_.video().dac().through_mask();
    change_.changed(machine_.scan_out_now(0, palette));
    machine_.attach(*this);
}

LastPicture::~LastPicture() { machine_.detach(*this); }

bool LastPicture::screen_unseen() {
    const pc::Palette palette = machine_.video().dac().through_mask();
    // Seen as the last retrace shown, so that the blink is in the same phase
    // as there and only the program's own changes count.
    return change_.changed(machine_.scan_out_now(machine_.retraces_shown(), palette));
}

}  // namespace run
