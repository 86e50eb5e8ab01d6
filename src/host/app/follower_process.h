#pragma once
// The follower's side of a recording beside a live display: in the forked
// child, the program runs again on the virtual clock with only the file
// outputs attached, each retrace waiting until the live run has said every
// key up to it. A cut before where it has got starts it over, outputs and
// all, so that the files that land are of the run as it finally stood.
#include "host/app/follower_link.h"
#include "host/app/recording_follower.h"

namespace host {

// The follower's whole life; ends the process. It prints nothing of the
// program's and reports nothing the live run reports itself: a failure goes
// back over `link` as the one line the process ends with.
[[noreturn]] void follow_live_run(const FollowedRun& run, FollowerLink link);

}  // namespace host
