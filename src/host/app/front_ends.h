#pragma once
// Which front ends a command line asks for, and on which clock they run.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/options.h"
#include "pc/display.h"
#include "run/program_info.h"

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

// Throws FrontEndError when a front end cannot start. The program's name
// names its window unless it has a title of its own; the window ends the run
// through `lost_desktop` should its desktop go away. Beside a window or the
// terminal the files are made by a follower (host/app/recording_follower.h),
// which runs `program` again with its files looked for in `data_folder` too.
FrontEnds make_front_ends(const Options& options, const drowsmere::ProgramInfo& program,
                          const std::optional<std::filesystem::path>& data_folder = std::nullopt,
                          LostDesktop lost_desktop = {});

// The files the options ask for (--frames, --record), each a display of the
// machine that runs them; `beside_live`: a live front end shows the same run.
std::vector<std::unique_ptr<pc::Display>> make_file_outputs(const Options& options, const std::string& program_name,
                                                            bool beside_live);

// Empty when the options name a front end; otherwise the message that says how to pick one.
std::string missing_front_end_message(const Options& options);

}  // namespace host
