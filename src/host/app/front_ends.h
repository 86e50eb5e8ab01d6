#pragma once
// Which front ends a command line asks for, and on which clock they run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/options.h"
#include "pc/display.h"

namespace host {

struct FrontEnds {
    std::vector<std::unique_ptr<pc::Display>> displays;
    // The one that people watch, if any: the machine then runs on the real
    // clock and sleeps through it.
    pc::LiveDisplay* live = nullptr;
    // The real clock even with no one watching (a benchmark of the machine itself).
    bool real_clock = false;
    // Runs once the program has ended and every display is finished; returns
    // the status the process ends with (the window keeps its last screen).
    std::function<int(int)> after_end;
    bool real_time() const { return live != nullptr || real_clock; }
};

// Throws FrontEndError when a front end cannot start. `program_name` names
// the program's window unless it has a `window_title` of its own; the window
// ends the run through `lost_desktop` should its desktop go away.
FrontEnds make_front_ends(const Options& options, const std::string& program_name, const std::string& window_title = "",
                          LostDesktop lost_desktop = {});

// Empty when the options name a front end; otherwise the message that says how to pick one.
std::string missing_front_end_message(const Options& options);

}  // namespace host
